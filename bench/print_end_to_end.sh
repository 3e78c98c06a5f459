#!/usr/bin/env bash
# End-to-end print benchmark: `riphost print` of a 1.32 m wide job at 720 x 720 dpi,
# four planes (ink set CMYK, the sample CMYK profile), error diffusion, to a file,
# beside Gutenprint's rastertogutenprint on the same picture as CUPS raster, in the
# same run: the peer with four inks first, then ours, then the peer's eight-ink
# runs, each followed by ours with eight planes (ink set CMYK_LCLM_MCMM), run after
# run (A B A B), each with its wall time, CPU time and the cores that gives; and
# ours on one core (taskset), for how far the job spreads over the cores.
# Also the peak memory of riphost for a 1 m and a long print (it must not grow with
# the length), and a check that the stream previews as the picture.
#
# Run (as root, so missing Debian packages can be installed; about 10 minutes):
#
#     bench/print_end_to_end.sh
#
# Settings, from the environment:
#   BUILD=DIR          Release build folder to use or make (default build-e2e)
#   SKIP_BUILD=1       use BUILD as it is
#   CMAKE_ARGS="..."   extra arguments for configuring BUILD
#   SHORT_MM=250       length of the throughput jobs (ours and the peer's), mm
#   LONG_MM=10000      length of the long memory job, mm (1 m is always run)
#   RUNS=3             timed runs per throughput figure (the median is reported)
#   PEER_EIGHT_INKS=0  leave out the peer with its default (eight-ink) ink type
#   PREVIEW=FILE       where to keep the preview of the 0.1 m check job
#                      (default BUILD/print_end_to_end_preview.png)
#
# The throughput picture is made for the run by bench/e2e/make_photo.py: photo-like,
# 720 ppi, one pixel per printed dot, as an uncompressed TIFF for riphost and, with
# the same pixels, as CUPS raster for the peer. The memory jobs print the bundled
# test picture (1800 x 1200 at 150 ppi) scaled to 1320 mm wide and to their length.
# Everything the run writes goes to a private temporary folder that is removed at
# the end; settings and caches go there too (XDG_CONFIG_HOME, XDG_CACHE_HOME).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
BUILD=${BUILD:-$root/build-e2e}
SHORT_MM=${SHORT_MM:-250}
LONG_MM=${LONG_MM:-10000}
RUNS=${RUNS:-3}
PREVIEW=${PREVIEW:-$BUILD/print_end_to_end_preview.png}
WIDTH_MM=1320
DPI=720
PY=/usr/bin/python3          # Debian's python, which sees python3-numpy and python3-pil

bench_name=e2e
# shellcheck source-path=SCRIPTDIR source=script_support.sh
source "$here/script_support.sh"

# --- what the benchmark needs ----------------------------------------------------
"$root/scripts/setup.sh" time python3 python3-numpy python3-pil printer-driver-gutenprint
gp_driver=$(printf '%s\n' /usr/lib/cups/driver/gutenprint.5.* | sort -V | tail -n 1)
gp_filter=$(printf '%s\n' /usr/lib/cups/filter/rastertogutenprint.5.* | sort -V | tail -n 1)
[[ -x $gp_driver && -x $gp_filter ]] || die "Gutenprint's PPD generator or raster filter not found"

if [[ ${SKIP_BUILD:-0} != 1 ]]; then
    say "building $BUILD (Release)"
    # shellcheck disable=SC2086  # CMAKE_ARGS is a list of words on purpose
    cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release ${CMAKE_ARGS:-} >/dev/null
    cmake --build "$BUILD" -j "$(nproc)" --target riphost vezezu_do_drv test_picture sample_profiles >/dev/null
fi
bin=$BUILD/bin
picture=$bin/Images/vezezu_test_picture.png
profile=VEZEZU_SOL_CMYK_NORMAL.icc
profile8=VEZEZU_SOL_CMYK_LCLM_MCMM_NORMAL.icc
for f in "$bin/riphost" "$bin/vezezu_do.drv" "$picture" "$bin/Profiles/$profile" "$bin/Profiles/$profile8"; do
    [[ -e $f ]] || die "not built: $f"
done

# --- settings and caches in the private folder ------------------------------------
export XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache VEZEZU_DO_HEADLESS=1
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"


# One riphost print of the bundled picture LENGTH mm long, or of the made photo at
# its own size for LENGTH "photo"; sets wall, rss, cpu, dots_w, dots_h. The ink
# set and profile are INKS and PROFILE (default CMYK), the command is prefixed by
# PREFIX (e.g. taskset) when set.
rip() {
    local length=$1 out=$tmp/job.prn log=$tmp/riphost.log size=() prefix=()
    [[ $length == photo ]] && size=("$tmp/photo.tif") || size=("$picture" --width "${WIDTH_MM}mm" --height "${length}mm")
    [[ -n ${PREFIX:-} ]] && read -r -a prefix <<<"$PREFIX"
    timed /dev/null "$log" "$log.err" "${prefix[@]}" "$bin/riphost" print "${size[@]}" --dpi "$DPI" --screen diffusion \
        --ink-set "${INKS:-CMYK}" --profile "${PROFILE:-$profile}" \
        --out "$out" || { cat "$log.err" >&2; cat "$log" >&2; die "riphost print failed (${length} mm)"; }
    read -r wall rss user sys <"$tmp/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    local dims
    cat "$log.err" >>"$log"
    dims=$(grep -o '([0-9]* x [0-9]* dots' "$log" | tail -n 1) || { cat "$log" >&2; die "riphost said nothing about its dots"; }
    read -r dots_w dots_h <<<"$(tr -dc '0-9 ' <<<"${dims/ x / }")"
    grep -q "$dots_h of $dots_h rows" "$log" || { cat "$log" >&2; die "riphost did not print every row"; }
    [[ ${2:-} == keep ]] || rm -f "$out"
}

# --- 1. the stream is sane: a 0.1 m job, previewed (also fills the lookup-table cache) --
say "check: 0.1 m job and its preview"
rip 100 keep
"$bin/riphost" preview "$tmp/job.prn" -o "$tmp/preview.png" --width 3000 >"$tmp/preview.log" 2>&1 \
    || { cat "$tmp/preview.log" >&2; die "riphost preview failed"; }
grep -q "$dots_w x $dots_h dots at $DPI dpi, 4 planes.*complete" "$tmp/preview.log" \
    || { cat "$tmp/preview.log" >&2; die "the preview does not read a complete 4-plane $dots_w x $dots_h stream"; }
cp "$tmp/preview.png" "$PREVIEW"
say "preview of the 0.1 m job: $PREVIEW ($(head -n 1 "$tmp/preview.log"))"
rm -f "$tmp/job.prn"

# --- 2. the peer: Gutenprint, fed the same picture as CUPS raster --------------------
# The Stylus Pro 11880 takes 64-inch rolls; the 44-inch models cannot hold 1.32 m.
gp_model=escp2-11880
gp_uri="gutenprint.${gp_driver##*/gutenprint.}://$gp_model/expert"
"$gp_driver" cat "$gp_uri" >"$tmp/peer.ppd" 2>"$tmp/ppd.log" || { cat "$tmp/ppd.log" >&2; die "no PPD for $gp_uri"; }
export PPD=$tmp/peer.ppd   # the filter finds its PPD here, as under CUPS
# Two ways to ask for 720 x 720 dpi, both with the PPD's default dither and inks:
#   manual: Print Quality "Manual Control" and Resolution 720 DPI, which the PPD
#           carries in cupsRowFeed 1 and cupsCompression 5;
#   high:   the Print Quality preset "High" (cupsRowFeed 5), whose resolution is
#           720 x 720 too but whose other choices are the driver's own.
# "manual4" is "manual" with the four-colour ink type (StpInkType=CMYK), the peer
# like for like with our four planes; it runs first. Roll paper in all, so the page
# has no cut-sheet bottom margin to shrink it.
variants=(manual4)
[[ ${PEER_EIGHT_INKS:-1} == 1 ]] && variants+=(manual high)
declare -A v_raster v_options v_walls v_cpus v_rss v_dpi
# The photo as short_w x short_h pixels, as TIFF and as both rasters, and the options.
short_w=$(awk -v w="$WIDTH_MM" -v d="$DPI" 'BEGIN { printf "%d", w * d / 25.4 + 0.5 }')
short_h=$(awk -v h="$SHORT_MM" -v d="$DPI" 'BEGIN { printf "%d", h * d / 25.4 + 0.5 }')
say "making the ${short_w} x ${short_h} photo at $DPI ppi"
"$PY" "$here/e2e/make_photo.py" --width-px "$short_w" --height-px "$short_h" --dpi "$DPI" \
    --tiff "$tmp/photo.tif" --media-class RollCutPage --raster "$tmp/manual.ras:5:1" --raster "$tmp/high.ras:0:5"
page="PageSize=Custom.$(( (short_w * 72 + DPI - 1) / DPI ))x$(( (short_h * 72 + DPI - 1) / DPI ))"
common="$page ColorModel=RGB InputSlot=RollCutPage"
v_raster=([manual]=$tmp/manual.ras [high]=$tmp/high.ras [manual4]=$tmp/manual.ras)
v_options=([manual]="$common StpQuality=None Resolution=720dpi" [high]="$common StpQuality=High"
           [manual4]="$common StpQuality=None Resolution=720dpi StpInkType=CMYK")

# One filter run of VARIANT; sets wall, rss and cpu, checks that the whole page was taken,
# and reads the printed dot pitch from the stream's raster-units command (ESC ( D).
peer() {
    local variant=$1 log=$tmp/peer.log
    timed "${v_raster[$variant]}" "$tmp/peer.out" "$log" "$gp_filter" 1 user title 1 "${v_options[$variant]}" \
        || { tail -n 20 "$log" >&2; die "rastertogutenprint failed"; }
    read -r wall rss user sys <"$tmp/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
    ! grep -q '^ERROR' "$log" || { grep '^ERROR' "$log" >&2; die "rastertogutenprint reported errors"; }
    { grep -q "Image_height $short_h\$" "$log" && grep -q "Image_width $short_w\$" "$log"; } \
        || { grep -E 'Image_(width|height)' "$log" >&2; die "rastertogutenprint did not take the whole $short_w x $short_h page"; }
    [[ -s $tmp/peer.out ]] || die "rastertogutenprint wrote nothing"
    v_dpi[$variant]=$(head -c 1000000 "$tmp/peer.out" | "$PY" -c '
import sys
d = sys.stdin.buffer.read(); i = d.find(b"\x1b(D")
base = d[i + 5] | d[i + 6] << 8
print("%dx%d" % (base // d[i + 8], base // d[i + 7]) if i >= 0 else "?")')
    rm -f "$tmp/peer.out"
}

# --- 3. throughput, the four-ink peer and ours in turn, then the peer's other inks ---
walls=() cpus=() walls8=() cpus8=() walls1=()
for ((i = 1; i <= RUNS; i++)); do
    for v in "${variants[@]}"; do
        peer "$v"
        say "rastertogutenprint ($v, ${v_dpi[$v]} dpi) run $i: $wall s wall, $cpu s CPU, $rss kB"
        v_walls[$v]+="$wall " v_cpus[$v]+="$cpu " v_rss[$v]=$rss
        if [[ $v == manual4 ]]; then
            rip photo
            ((dots_w == short_w && dots_h == short_h)) || die "riphost printed $dots_w x $dots_h dots of the $short_w x $short_h photo"
            say "riphost ${SHORT_MM} mm run $i: $wall s wall, $cpu s CPU, $rss kB"
            walls+=("$wall") cpus+=("$cpu")
        elif [[ $v == manual ]]; then
            INKS=CMYK_LCLM_MCMM PROFILE=$profile8 rip photo
            say "riphost ${SHORT_MM} mm, 8 planes, run $i: $wall s wall, $cpu s CPU, $rss kB"
            walls8+=("$wall") cpus8+=("$cpu")
        fi
    done
    PREFIX="taskset -c $(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')" rip photo
    say "riphost ${SHORT_MM} mm on one core run $i: $wall s wall, $cpu s CPU"
    walls1+=("$wall")
done
rm -f "$tmp/manual.ras" "$tmp/high.ras" "$tmp/photo.tif"
short_dots=$((short_w * short_h))
ours_wall=$(median "${walls[@]}")
ours_cpu=$(median "${cpus[@]}")
ours1_wall=$(median "${walls1[@]}")
if ((${#walls8[@]} > 0)); then
    ours8_wall=$(median "${walls8[@]}")
    ours8_cpu=$(median "${cpus8[@]}")
fi

# --- 4. one full 1 m print and one long print: time and peak memory ------------------
rip 1000
m1_wall=$wall m1_rss=$rss m1_dots=$((dots_w * dots_h))
say "riphost 1000 mm: $wall s, $rss kB"
say "riphost ${LONG_MM} mm: running (a few minutes for 10 m)"
rip "$LONG_MM"
ml_wall=$wall ml_rss=$rss ml_dots=$((dots_w * dots_h))
say "riphost ${LONG_MM} mm: $wall s, $rss kB"

# --- 5. the table -------------------------------------------------------------------
mps() { awk -v d="$1" -v t="$2" 'BEGIN { printf "%.2f", d / t / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx", a / b }'; }
cores() { awk -v c="$1" -v w="$2" 'BEGIN { printf "%.2f", c / w }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
row() { printf '%-46s %14s %14s %8s\n' "$@"; }

echo
echo "End to end, ${WIDTH_MM} mm x ${SHORT_MM} mm at ${DPI} x ${DPI} dpi ($short_w x $short_h = $short_dots dots), median of $RUNS runs"
echo "  picture: a photo-like $short_w x $short_h RGB picture at $DPI ppi, one pixel per dot"
echo "  ours: riphost print of it as TIFF, ink set CMYK (4 planes), profile $profile, error diffusion, to a file;"
echo "        beside the peer's eight inks ink set CMYK_LCLM_MCMM (8 planes), profile $profile8"
echo "  cores the process may use: $(nproc)"
echo "  peer: $(basename "$gp_filter") < 8-bit RGB CUPS raster, PPD $gp_uri (Epson Stylus Pro 11880)"
for v in "${variants[@]}"; do
    echo "        $v (prints ${v_dpi[$v]} dpi): ${v_options[$v]}"
done
echo
row figure ours peer ratio
for v in "${variants[@]}"; do
    # shellcheck disable=SC2086  # the list of walls is split on purpose
    pw=$(median ${v_walls[$v]})
    # shellcheck disable=SC2086
    pc=$(median ${v_cpus[$v]})
    # the peer's eight inks beside our eight planes
    w=$ours_wall c=$ours_cpu planes=4
    [[ $v != manual4 && -n ${ours8_wall:-} ]] && w=$ours8_wall c=$ours8_cpu planes=8
    row "throughput, Mdots/s (ours $planes planes, peer $v)" "$(mps "$short_dots" "$w")" "$(mps "$short_dots" "$pw")" "$(ratio "$pw" "$w")"
    row "wall time ${SHORT_MM} mm, s (ours $planes planes, peer $v)" "$w" "$pw" "$(ratio "$pw" "$w")"
    row "CPU time ${SHORT_MM} mm, s (ours $planes planes, peer $v)" "$c" "$pc" "$(ratio "$pc" "$c")"
    row "cores used (CPU / wall) (ours $planes planes, peer $v)" "$(cores "$c" "$w")" "$(cores "$pc" "$pw")" "-"
done
row "wall time ${SHORT_MM} mm, 4 planes, one core / all" "$ours1_wall" "$ours_wall" "$(ratio "$ours1_wall" "$ours_wall")"
row "wall time 1000 mm, s (one run)" "$m1_wall" "-" "-"
row "throughput 1000 mm, Mdots/s" "$(mps "$m1_dots" "$m1_wall")" "-" "-"
row "wall time ${LONG_MM} mm, s (one run)" "$ml_wall" "-" "-"
row "peak memory 1000 mm" "$(mib "$m1_rss")" "-" "-"
row "peak memory ${LONG_MM} mm" "$(mib "$ml_rss")" "-" "-"
row "peak memory ${SHORT_MM} mm (peer manual4)" "-" "$(mib "${v_rss[manual4]}")" "-"
echo
echo "peak memory ${LONG_MM} mm / 1000 mm: $(ratio "$ml_rss" "$m1_rss") ($ml_dots / $m1_dots dots)"
