# shellcheck shell=bash
# Shared by the benchmark scripts (sourced after `set -euo pipefail`, with
# `bench_name` set): messages, a private temporary folder removed at the end with
# any command still running, timed runs and medians.

say() { printf '%s: %s\n' "${bench_name:?}" "$*" >&2; }
die() { say "$*"; exit 1; }

# $tmp: everything the run writes; removed at exit, and the timed command's
# process group with it.
tmp=$(mktemp -d)
child=
cleanup() {
    if [[ -n $child ]]; then kill -TERM -- "-$child" 2>/dev/null || true; wait "$child" 2>/dev/null || true; fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# timed IN OUT ERR COMMAND...: runs the command in its own process group (so an
# interrupt ends all of it) under /usr/bin/time, with its standard input, output and
# error from and to those files; leaves "wall-seconds max-rss-kB user-s system-s"
# in $tmp/time.
# (A command started with & reads /dev/null unless told otherwise, hence IN.)
timed() {
    local in=$1 out=$2 err=$3 rc=0
    shift 3
    setsid /usr/bin/time -f '%e %M %U %S' -o "$tmp/time" "$@" <"$in" >"$out" 2>"$err" &
    child=$!
    wait "$child" || rc=$?
    child=
    return "$rc"
}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
