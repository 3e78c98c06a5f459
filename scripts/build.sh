#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [release|asan|tsan] [extra cmake arguments...]
#   release -> build/       (optimised; riphost, the driver, tools, benchmarks)
#   asan    -> build-asan/  (AddressSanitizer + UndefinedBehaviorSanitizer, tests)
#   tsan    -> build-tsan/  (ThreadSanitizer, optimised with debug lines; scripts/tsan.sh)
# VZ_JOBS sets the number of compile jobs (default: every core), VZ_TARGETS the
# targets to build (default: all); ccache is used when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case $kind in
    release) dir=build; args=(-DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_BENCH=ON) ;;
    asan)    dir=build-asan; args=(-DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON) ;;
    tsan)    dir=build-tsan; args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_THREAD_SANITIZE=ON) ;;
    *) echo "usage: scripts/build.sh [release|asan|tsan]" >&2; exit 2 ;;
esac
if command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
scripts/setup.sh
cmake -S . -B "$dir" "${args[@]}" "$@" >/dev/null
targets=()
for t in ${VZ_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" -j "${VZ_JOBS:-$(nproc)}" "${targets[@]}"
