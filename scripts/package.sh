#!/usr/bin/env bash
# Builds the Release formats and the tools and writes one Debian package with
# CPack's DEB generator (the install rules of cmake/Install.cmake): the VST3
# bundle in /usr/lib/vst3, the LV2 bundle in /usr/lib/lv2, the standalone
# application as /usr/bin/quorlax-dovrane with its desktop entry and icon,
# dovrane-render and dovrane-snapshot in /usr/bin. Install it with
#   sudo apt-get install ./quorlax-dovrane_0.1.1_amd64.deb
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${DOVRANE_BUILD_DIR:-$here/build}
out=${DOVRANE_PACKAGE_DIR:-$build/package}

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target Dovrane_All dovrane-render dovrane-snapshot dovrane_icon
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" > "$out/cpack.log" 2>&1 \
  || { cat "$out/cpack.log"; exit 1; }
rm -rf "$out/_CPack_Packages"

deb=$(ls "$out"/*.deb)
echo
echo "Package:    $deb"
dpkg-deb -f "$deb" Package Version Depends | sed 's/^/            /'
