#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, clang with AddressSanitizer,
# UndefinedBehaviorSanitizer and float-cast-overflow) into build-fuzz/, gathers
# their seed corpora and runs each one for SECONDS (default 60). Fails when any
# target reports; the input that did is kept in build-fuzz/fuzz/artifacts/TARGET/.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (TARGET: ini_file, device_stream, ...)
# VZ_FUZZ_PARALLEL=N runs N targets at a time (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
scripts/setup.sh
dir=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_BUILD_FUZZ=ON -DVZ_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --target fuzz_all -j "${VZ_FUZZ_BUILD_JOBS:-6}"
# The sample profiles and screens of a build: the test build's when it has them
# (compiling profiles with the fuzzer's sanitizers takes minutes), else this one's.
data=$root/build-asan/bin
if ! compgen -G "$data/Profiles/*.LUT" >/dev/null || ! compgen -G "$data/Data/*.dmx" >/dev/null; then
    cmake --build "$dir" --target sample_profiles -j "${VZ_FUZZ_BUILD_JOBS:-6}"
    data=$dir/bin
fi

bin=$dir/fuzz/bin
work=$dir/fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
    for f in "$bin"/fuzz_*; do targets+=("${f##*/fuzz_}"); done
fi

# Seeds: the checked-in ones, what the build's code makes, and the build's own files.
seeds=$work/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
cp -r fuzz/seeds/. "$seeds/"
"$bin/vz-fuzz-seeds" "$seeds" "$data"
for t in ini_file gamut_boundary gma_section profile swatch_line cgats; do
    mkdir -p "$seeds/$t"
    cp "$data"/Profiles/*.icc "$seeds/$t/"
done
cp data/help/Vezezu_DO.ini "$seeds/ini_file/"
# and each section of a profile on its own: small seeds run fast
for t in ini_file gamut_boundary gma_section profile swatch_line; do
    for p in "$data"/Profiles/*.icc; do
        awk -v out="$seeds/$t/${p##*/}" '/^\[/ { n++ } { print > (out "." n ".section") }' "$p"
    done
done
cp "$data"/../data/*.ti3 "$seeds/cgats/"

# Scratch files of the targets go to memory, not to the disk.
if [[ -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
    local t=$1 corpus=$work/corpus/$1 artifacts=$work/artifacts/$1 log=$work/logs/$1.log
    mkdir -p "$corpus" "$artifacts" "$work/logs"
    local args=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb=1024
                -print_final_stats=1 -artifact_prefix="$artifacts/")
    [[ -f fuzz/$t.dict ]] && args+=(-dict="fuzz/$t.dict")
    # Text files: whole profiles are seeds, but most finds come from pieces of them.
    case $t in ini_file|gamut_boundary|gma_section|profile|swatch_line|cgats|svg_contours) args+=(-max_len=8192) ;; esac
    # The picture readers hold at most their budget (16 MiB in the target) at once:
    # a single allocation far above it is a finding.
    [[ $t == image_reader ]] && args+=(-malloc_limit_mb=64)
    args+=(${VZ_FUZZ_ARGS:-})
    # libFuzzer ends without the exit handlers at its time limit: the target's
    # scratch folder goes here.
    local scratch rc=0
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/vz-fuzz-$t.XXXXXX")
    TMPDIR=$scratch "$bin/fuzz_$t" "${args[@]}" "$corpus" "$seeds/$t" >"$log" 2>&1 || rc=$?
    rm -rf "$scratch"
    if ((rc == 0)); then
        echo "fuzz $t: $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "fuzz $t: FAILED, see $log and $artifacts/" >&2
        grep -m5 -E 'ERROR|runtime error|check failed|Test unit written' "$log" >&2 || tail -n 20 "$log" >&2
        return 1
    fi
}

failed=0
parallel=${VZ_FUZZ_PARALLEL:-1}
pids=()
for t in "${targets[@]}"; do
    mkdir -p "$seeds/$t"
    run_one "$t" &
    pids+=($!)
    if ((${#pids[@]} >= parallel)); then
        wait "${pids[0]}" || failed=1
        pids=("${pids[@]:1}")
    fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
