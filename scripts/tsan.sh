#!/usr/bin/env bash
# Runs the threaded parts under ThreadSanitizer: the row pipeline's, the engine's,
# the lookup table build's and riphost's read-ahead tests, and riphost printing a picture through the
# driver's plane workers, on every core and on three. Any report fails the run.
#   scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
VZ_TARGETS="test_output test_plugin test_riphost riphost vezezu_do_drv test_picture sample_profiles" scripts/build.sh tsan
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1"
ctest --test-dir build-tsan -R '^(RowPipeline|RowHalftoner|DeviceEngine[A-Za-z]*|SourceRows|ColourLookupTable)\.' --output-on-failure -j "$(nproc)"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data VEZEZU_DO_HEADLESS=1
bin=$root/build-tsan/bin
for cores in all 0-2; do
    for screen in diffusion ordered; do
        run=("$bin/riphost" --quiet print "$bin/Images/vezezu_test_picture.png" --width 300mm --height 40mm
             --dpi 360 --screen "$screen" --ink-set CMYK_LCLM_MCMM --out "$tmp/job.prn")
        [[ $cores == all ]] || run=(taskset -c "$cores" "${run[@]}")
        rm -f "$tmp/job.prn"
        "${run[@]}" >"$tmp/log" 2>&1 || { cat "$tmp/log" >&2; echo "tsan: riphost print ($screen, cores $cores) failed" >&2; exit 1; }
    done
done
echo "tsan: no reports"
