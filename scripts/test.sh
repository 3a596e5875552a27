#!/usr/bin/env bash
# Builds everything, runs every test through ctest, fuzzes the preset and state
# readers for a short bounded time, and runs the unit tests again under the
# sanitizers. Exits non-zero when anything fails.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build=${DOVRANE_BUILD_DIR:-$here/build}

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
with_display ctest --test-dir "$build" --output-on-failure -j "$jobs"

# A short bounded run of the fuzzers of the preset and state readers.
"$here/scripts/fuzz.sh" "${DOVRANE_FUZZ_SECONDS:-20}"

# Every unit test again under the address and undefined-behaviour sanitizers,
# then under the thread sanitizer (DOVRANE_SKIP_SANITIZERS=1 skips them).
if [ "${DOVRANE_SKIP_SANITIZERS:-0}" != 1 ]; then
  "$here/scripts/sanitize.sh" address thread
fi
