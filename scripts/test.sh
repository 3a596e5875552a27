#!/usr/bin/env bash
# Builds everything and runs every test through ctest. Exits non-zero when a
# test fails.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${DOVRANE_BUILD_DIR:-$here/build}
jobs=${DOVRANE_JOBS:-$(nproc)}

"$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release > "$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
