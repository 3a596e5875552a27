#!/usr/bin/env bash
# Static analysis of the project's own code: clang-tidy with the checks of
# .clang-tidy, cppcheck, and the check that parameter identifiers are written
# only where they are declared. Exits non-zero on any finding.
set -euo pipefail
source "$(dirname "$0")/common.sh"
build="$here/build-lint"

configure "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DDOVRANE_BUILD_TESTS=OFF -DDOVRANE_BUILD_BENCHMARKS=OFF
# Generated headers (binary data, JUCE's module headers) must exist before analysis.
cmake --build "$build" -j "$jobs" --target Dovrane

mapfile -t sources < <(cd "$here" && git ls-files 'source/*.cpp' 'tools/*.cpp')
printf '%s\n' "${sources[@]}" | (cd "$here" && xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet)

cppcheck --quiet --error-exitcode=1 --std=c++17 --language=c++ --inline-suppr \
  --enable=warning,performance,portability --suppress=missingIncludeSystem \
  -I "$here/source" "$here/source" "$here/tools"
"$here/scripts/identifier-literals.sh"
echo "lint: clean"
