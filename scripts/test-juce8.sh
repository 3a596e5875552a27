#!/usr/bin/env bash
# Builds everything against a JUCE source tree instead of Debian's JUCE
# package and runs every test through ctest under the virtual display. The
# tree is DOVRANE_JUCE_SOURCE_DIR, by default a JUCE 8 tree beside the project
# (../shared/juce-8.0.12); the build goes to DOVRANE_JUCE_BUILD_DIR (build8).
# Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"

juce=${DOVRANE_JUCE_SOURCE_DIR:-$here/../shared/juce-8.0.12}
if [ ! -f "$juce/CMakeLists.txt" ] || [ ! -d "$juce/modules" ]; then
  echo "test-juce8: no JUCE source tree at '$juce'" >&2
  echo "test-juce8: set DOVRANE_JUCE_SOURCE_DIR to a JUCE 8 folder (the one holding CMakeLists.txt and modules/)" >&2
  exit 1
fi
juce=$(cd "$juce" && pwd)
build=${DOVRANE_JUCE_BUILD_DIR:-$here/build8}

configure "$build" -DCMAKE_BUILD_TYPE=Release -DDOVRANE_JUCE_SOURCE_DIR="$juce"
cmake --build "$build" -j "$jobs"
with_display ctest --test-dir "$build" --output-on-failure -j "$jobs"
