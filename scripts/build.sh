#!/usr/bin/env bash
# Builds the plug-in in every format, prints where the bundles are, loads them
# the way hosts do (the host checks), and renders a generated demo through a
# factory preset with dovrane-render. It builds all that the install rules
# install (cmake --install build --prefix ~/.local).
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${DOVRANE_BUILD_DIR:-$here/build}

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target Dovrane_All dovrane_host_check dovrane-render dovrane-snapshot dovrane_icon

artefacts="$build/Dovrane_artefacts/Release"
echo
echo "VST3:       $artefacts/VST3/Quorlax Dovrane.vst3"
echo "LV2:        $artefacts/LV2/Quorlax Dovrane.lv2"
echo "Standalone: $artefacts/Standalone/Quorlax Dovrane"
echo
with_display ctest --test-dir "$build" -L host --output-on-failure

# A first sound: a generated demo groove through a factory preset, with the
# loudness report.
demo="$build/demo"
mkdir -p "$demo"
echo
"$build/dovrane-render" --generate-demo "$demo/demo-groove.wav" --force
"$build/dovrane-render" --preset "Forward Centre" --report --force \
  "$demo/demo-groove.wav" "$demo/demo-groove-forward-centre.wav"
echo "Rendered:   $demo/demo-groove-forward-centre.wav"
