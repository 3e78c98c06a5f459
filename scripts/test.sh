#!/usr/bin/env bash
# Runs every test: builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# starts a private CUPS scheduler with a raw queue that writes to a file, runs
# CTest, and stops the scheduler again whatever the outcome. Then every fuzz
# target runs for VZ_FUZZ_SECONDS (default 15; 0 skips them) from its seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/build.sh asan

export CUPS_CI_DIR=${CUPS_CI_DIR:-$root/build-asan/cups}
export CUPS_CI_OUT=$CUPS_CI_DIR/out.prn
trap 'scripts/cups-private.sh down >/dev/null 2>&1 || true' EXIT
eval "$(scripts/cups-private.sh up)"
export VZ_CUPS_OUT=$CUPS_CI_OUT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# Qt keeps a few allocations of the font library for the life of the process
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/ui/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
if ((${VZ_FUZZ_SECONDS:-15} > 0)); then scripts/fuzz.sh "${VZ_FUZZ_SECONDS:-15}"; fi
