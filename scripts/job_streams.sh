#!/usr/bin/env bash
# Prints one small job for every ink set x screen mode x dot style through
# riphost and lists the SHA-256 of each print stream, so a change to the print
# engine can be shown to leave every stream byte-identical:
#   scripts/job_streams.sh record HASHES     (before the change)
#   scripts/job_streams.sh compare HASHES    (after it; non-zero exit on any difference)
# Uses the release build in build/ and private settings and cache folders.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-}
list=${2:-}
[[ ($mode == record || $mode == compare) && -n $list ]] || {
    echo "usage: scripts/job_streams.sh record|compare HASHES" >&2
    exit 2
}
bin=$PWD/build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen
"$bin/vz-test-picture" "$work/picture.png" >/dev/null
cat >"$work/cut.svg" <<'SVG'
<svg xmlns="http://www.w3.org/2000/svg" width="40mm" height="27mm" viewBox="0 0 40 27">
  <rect x="2" y="2" width="36" height="23" rx="3" fill="none" stroke="black"/>
  <circle cx="20" cy="13.5" r="8" fill="none" stroke="black"/>
</svg>
SVG

# The sample profiles are made for CMYK (0) and CMYK_OrGr (1); the driver refuses a
# profile made for another ink set, so the other sets print with a private copy of
# the sample of the same base whose ink set says theirs.
ink_names=(CMYK CMYK_OrGr CMYK_LCLM CMYK_OrGr_LCLM CMYK_LCLM_MCMM CMYK_OrGrRB)
profile_for() {  # INK-SET NUMBER -> the profile to print it with
    local ink=$1 base=VEZEZU_SOL_CMYK_NORMAL
    [[ $ink == 1 || $ink == 3 || $ink == 5 ]] && base=VEZEZU_SOL_CMYK_OrGr_NORMAL
    if [[ $ink == 0 || $ink == 1 ]]; then
        echo "$base.icc"
        return
    fi
    local copy=$work/profiles/${base}_$ink
    mkdir -p "$work/profiles"
    if [[ ! -e $copy.icc ]]; then
        sed -e "s/^Ink_Set=.*/Ink_Set=${ink_names[$ink]}/" -e "s/^INK_Set=.*/INK_Set=${ink_names[$ink]}/" \
            -e "s/^Inkset=.*/Inkset=$ink/" "$bin/Profiles/$base.icc" >"$copy.icc"
        cp "$bin/Profiles/$base.LUT" "$work/profiles/"
    fi
    echo "$copy.icc"
}

run() {  # NAME, then riphost print options
    local name=$1
    shift
    "$bin/riphost" --no-gui print "$work/picture.png" --width 40mm --out "$work/job.prn" "$@" >/dev/null 2>"$work/err" ||
        { echo "$name: riphost failed: $(cat "$work/err")" >&2; return 1; }
    echo "$(sha256sum <"$work/job.prn" | cut -d' ' -f1) $name"
}

{
    for ink in 0 1 2 3 4 5; do
        profile=$(profile_for "$ink")
        for screen in 0 1 2 3 4 5 7 11; do
            for dot in 0 1 2 3 4 5; do
                run "ink$ink-screen$screen-dot$dot" --profile "$profile" --ink-set $ink --screen $screen --dot $dot
            done
        done
    done
    run "draft-540x360" --profile VEZEZU_SOL_CMYK_NORMAL.icc --dpi 540x360 --passes 2 --screen diffusion
    run "cut" --profile VEZEZU_SOL_CMYK_NORMAL.icc --cut "$work/cut.svg"
} >"$work/hashes"

if [[ $mode == record ]]; then
    cp "$work/hashes" "$list"
    echo "recorded $(wc -l <"$list") streams in $list"
elif diff "$list" "$work/hashes"; then
    echo "all $(wc -l <"$list") streams are byte-identical"
else
    echo "streams differ (lines above: < recorded, > now)" >&2
    exit 1
fi
