#!/usr/bin/env bash
# Builds everything, runs every test through ctest, then fuzzes the preset and
# state readers for a short bounded time. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${DOVRANE_BUILD_DIR:-$here/build}

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"

# A short bounded run of the fuzzers of the preset and state readers.
"$here/scripts/fuzz.sh" "${DOVRANE_FUZZ_SECONDS:-20}"
