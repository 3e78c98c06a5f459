#!/usr/bin/env bash
# Runs every test: builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every fuzz target for VZ_FUZZ_SECONDS (default 15; 0 skips them) from its
# seeds, runs the threaded row paths under ThreadSanitizer (scripts/tsan.sh),
# starts a private CUPS scheduler with a raw queue that writes to a file and the
# build's CUPS driver (filter, PPD and a queue do540), runs CTest, and stops the
# scheduler again whatever the outcome.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/build.sh asan
# every fuzz target for a short while first, so that CTest's summary closes the run
if ((${VZ_FUZZ_SECONDS:-15} > 0)); then scripts/fuzz.sh "${VZ_FUZZ_SECONDS:-15}"; fi
# the threaded row paths under ThreadSanitizer
scripts/tsan.sh

purge=
if [[ -z ${CUPS_CI_DIR:-} ]]; then
    CUPS_CI_DIR=$root/build-asan/cups
    # CUPS runs its filters (ours among them) as lp, which must reach that folder
    if id lp >/dev/null 2>&1 && command -v runuser >/dev/null && ! runuser -u lp -- test -x "$root/build-asan"; then
        CUPS_CI_DIR=$(mktemp -d /tmp/vz-cups.XXXXXX)
        chmod 755 "$CUPS_CI_DIR"
        purge=--purge
    fi
fi
export CUPS_CI_DIR
export CUPS_CI_OUT=$CUPS_CI_DIR/out.prn
# the scheduler also loads our filter and PPD from the build, with a queue do540
export CUPS_CI_VZ_BIN=$root/build-asan/bin
trap 'scripts/cups-private.sh down $purge >/dev/null 2>&1 || true' EXIT
eval "$(scripts/cups-private.sh up)"
export VZ_CUPS_OUT=$CUPS_CI_OUT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
# Qt keeps a few allocations of the font library for the life of the process
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/ui/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"
