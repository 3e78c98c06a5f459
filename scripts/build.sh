#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [release|asan] [extra cmake arguments...]
#   release -> build/       (optimised; riphost, the driver, tools, benchmarks)
#   asan    -> build-asan/  (AddressSanitizer + UndefinedBehaviorSanitizer, tests)
# VZ_JOBS sets the number of compile jobs (default: every core); ccache is used
# when it is installed.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-release}
shift || true
case $kind in
    release) dir=build; args=(-DCMAKE_BUILD_TYPE=Release -DVZ_BUILD_BENCH=ON) ;;
    asan)    dir=build-asan; args=(-DCMAKE_BUILD_TYPE=Debug -DVZ_SANITIZE=ON) ;;
    *) echo "usage: scripts/build.sh [release|asan]" >&2; exit 2 ;;
esac
if command -v ccache >/dev/null; then
    args+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
scripts/setup.sh
cmake -S . -B "$dir" "${args[@]}" "$@" >/dev/null
cmake --build "$dir" -j "${VZ_JOBS:-$(nproc)}"
