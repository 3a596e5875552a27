#!/usr/bin/env bash
# Builds everything and runs every test through ctest. Exits non-zero when a
# test fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${DOVRANE_BUILD_DIR:-$here/build}

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
