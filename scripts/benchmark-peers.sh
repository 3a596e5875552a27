#!/usr/bin/env bash
# Times the built LV2 bundle beside a peer plug-in (LSP Limiter stereo at
# oversampling 15) and a plain double biquad in one process, pinned to one
# core, and prints the ratios the speed goals are stated in. Not part of the
# test command: wall-clock figures belong to benchmarks, not to tests.
#
#   scripts/benchmark-peers.sh [ROUNDS]     (default 5)
#
# DOVRANE_BENCH_CORE picks the core (default: the last one); the figures and
# their meaning are in benchmarks/README.md.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${DOVRANE_JOBS:-$(nproc)}
build=${DOVRANE_BUILD_DIR:-$here/build}
core=${DOVRANE_BENCH_CORE:-$(($(nproc) - 1))}

# lilv's headers for the small host, the peer plug-in to time against.
"$here/scripts/setup.sh" liblilv-dev lsp-plugins-lv2
source "$here/scripts/common.sh"

configure "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs" --target Dovrane_LV2

# Built like the engine: optimised, no fused multiply-add.
host="$build/dovrane_lv2_peer_bench"
c++ -std=c++17 -O2 -ffp-contract=off -Wall -Wextra -o "$host" "$here/benchmarks/peers/lv2_peer_bench.cpp" \
  $(pkg-config --cflags --libs lilv-0)

bundles="$build/Dovrane_artefacts/Release/LV2"
LV2_PATH="$bundles:/usr/lib/lv2" taskset -c "$core" "$host" "${1:-5}"
