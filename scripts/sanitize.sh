#!/usr/bin/env bash
# Builds the unit tests with the address and undefined-behaviour sanitizers,
# then with the thread sanitizer, and runs them all. Usage:
#   scripts/sanitize.sh [address|thread]...   (default: both)
# With DOVRANE_SANITIZE_HOSTS=1 the plug-in formats and the host checks are
# built and run under the sanitizers too (minutes more of a cold build).
set -euo pipefail
source "$(dirname "$0")/common.sh"
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tests/tsan.supp"

test_targets=(dovrane_engine_tests dovrane_core_scenarios dovrane_core_scenarios_plain dovrane_plugin_tests dovrane_presets_tests dovrane_editor_tests dovrane_tools_tests)
host_checks=OFF
if [ "${DOVRANE_SANITIZE_HOSTS:-0}" = 1 ]; then
  host_checks=ON
  test_targets+=(dovrane_host_check)
fi

for kind in "${kinds[@]}"; do
  build="$here/build-$kind"
  configure "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOVRANE_SANITIZER="$kind" -DDOVRANE_BUILD_BENCHMARKS=OFF \
    -DDOVRANE_SANITIZER_HOST_CHECKS="$host_checks"
  # Only what the tests run: the plug-in formats and their helpers are built
  # and loaded by the host checks of the plain build, and compiling them again
  # under each sanitizer adds minutes to a cold build, so only on request.
  cmake --build "$build" -j "$jobs" --target "${test_targets[@]}"
  with_display ctest --test-dir "$build" --output-on-failure -j "$jobs"
done
