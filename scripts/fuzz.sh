#!/usr/bin/env bash
# Builds the libFuzzer targets (preset texts, state blocks, host call
# sequences) in a clang sanitizer build of their own and runs each for a
# bounded time on a copy of the seed corpus. Exits non-zero when a
# fuzzer reports a crash, a sanitizer finding, a hang or a broken promise of
# the code under test; the input that did it is left in the artifacts folder.
#
#   scripts/fuzz.sh [seconds per fuzzer]      (default 20)
#
# DOVRANE_FUZZ_BUILD_DIR overrides the build folder (default build-fuzz),
# DOVRANE_JOBS the number of compile jobs (default 2).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${DOVRANE_FUZZ_BUILD_DIR:-$here/build-fuzz}
jobs=${DOVRANE_JOBS:-2}

case "$seconds" in
  '' | *[!0-9]*) echo "fuzz: the time per fuzzer must be a whole number of seconds, not '$seconds'" >&2; exit 2 ;;
esac

mkdir -p "$build"
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOVRANE_BUILD_FUZZERS=ON -DDOVRANE_BUILD_TESTS=OFF -DDOVRANE_BUILD_BENCHMARKS=OFF \
  > "$build/configure.log" 2>&1 || { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target dovrane_fuzz_preset dovrane_fuzz_state dovrane_fuzz_sequence > "$build/build.log" 2>&1 \
  || { tail -n 60 "$build/build.log"; exit 1; }

failed=()
for name in preset state sequence; do
  work="$build/runs/$name"
  mkdir -p "$work/corpus" "$work/artifacts"
  echo "fuzz: $name for ${seconds} s"
  # New inputs go to the first folder; the checked-in seeds stay as they are.
  dict=()
  [ -f "$here/tests/fuzz/$name.dict" ] && dict=(-dict="$here/tests/fuzz/$name.dict")
  if ! "$build/dovrane_fuzz_$name" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${dict[@]}" -artifact_prefix="$work/artifacts/" \
      "$work/corpus" "$here/tests/fuzz/corpus/$name" > "$work/log.txt" 2>&1; then
    tail -n 60 "$work/log.txt"
    failed+=("$name")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$work/log.txt" | sed "s/^/fuzz: $name /" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in: ${failed[*]} (inputs in $build/runs/<name>/artifacts)" >&2
  exit 1
fi
echo "fuzz: no findings"
