#!/usr/bin/env bash
# CUPS filter benchmark: pages per minute of a 1.32 m x 1 m page at 720 x 720 dpi
# through rastertovezezu, beside Gutenprint's rastertogutenprint on the same CUPS
# raster, in the same run. The page is a PDF (the bundled test picture over the
# whole page) that CUPS's own rasteriser (gstoraster, Ghostscript) turns into one
# 8-bit RGB raster, made with the peer's PPD (so 720 x 720 dpi, less the peer's 17 mm
# of margins: 37417 x 27864 dots); both filters read that file and write
# their device stream to /dev/null. Also the PDF's whole way through our side
# (gstoraster piped into rastertovezezu), as a CUPS queue runs it.
#
# Run (as root, so missing Debian packages can be installed; about 10 minutes,
# 3.2 GB of temporary disk for the raster):
#
#     bench/print_cups.sh
#
# Settings, from the environment:
#   BUILD=DIR        Release build folder to use or make (default build-e2e)
#   SKIP_BUILD=1     use BUILD as it is
#   RUNS=1           timed runs per filter (the median is reported)
#   LENGTH_MM=1000   page length
# Everything the run writes goes to a private temporary folder removed at the end.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
BUILD=${BUILD:-$root/build-e2e}
RUNS=${RUNS:-1}
LENGTH_MM=${LENGTH_MM:-1000}
WIDTH_MM=1320
PY=/usr/bin/python3

bench_name=cups-bench
# shellcheck source-path=SCRIPTDIR source=script_support.sh
source "$here/script_support.sh"

"$root/scripts/setup.sh" time python3 python3-pil printer-driver-gutenprint
gp_driver=$(printf '%s\n' /usr/lib/cups/driver/gutenprint.5.* | sort -V | tail -n 1)
gp_filter=$(printf '%s\n' /usr/lib/cups/filter/rastertogutenprint.5.* | sort -V | tail -n 1)
gstoraster=/usr/lib/cups/filter/gstoraster
[[ -x $gp_driver && -x $gp_filter && -x $gstoraster ]] || die "Gutenprint or cups-filters' gstoraster not found"

if [[ ${SKIP_BUILD:-0} != 1 ]]; then
    say "building $BUILD (Release)"
    cmake -S "$root" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" -j 6 --target rastertovezezu vezezu_do_drv vezezu_ppd test_picture >/dev/null
fi
bin=$BUILD/bin
for f in "$bin/rastertovezezu" "$bin/vezezu_do.drv" "$bin/ppd/vezezu-do540.ppd" "$bin/Images/vezezu_test_picture.png"; do
    [[ -e $f ]] || die "not built: $f"
done



# --- the page: the test picture stretched over 1320 x LENGTH mm, as a PDF ----------
"$PY" - "$bin/Images/vezezu_test_picture.png" "$tmp/page.pdf" "$WIDTH_MM" "$LENGTH_MM" <<'PYEOF'
import sys
from PIL import Image
src, out, width_mm, length_mm = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
picture = Image.open(src).convert("RGB")
w = picture.width
h = round(w * length_mm / width_mm)
picture.resize((w, h)).save(out, resolution=w / (width_mm / 25.4))
PYEOF

# --- the peer's PPD; the raster is made with it, so it carries the peer's choices ----
gp_model=escp2-11880   # a 64-inch model: the 44-inch ones cannot hold 1.32 m
gp_uri="gutenprint.${gp_driver##*/gutenprint.}://$gp_model/expert"
"$gp_driver" cat "$gp_uri" >"$tmp/peer.ppd" 2>"$tmp/ppd.log" || { cat "$tmp/ppd.log" >&2; die "no PPD for $gp_uri"; }
page="Custom.$(awk -v w="$WIDTH_MM" 'BEGIN { printf "%d", w * 72 / 25.4 + 0.5 }')x$(awk -v l="$LENGTH_MM" 'BEGIN { printf "%d", l * 72 / 25.4 + 0.5 }')"
# Print Quality "High" is the peer's 720 x 720 dpi preset ("Manual Control" sets 720 x 360
# in the raster whatever its Resolution choice says).
peer_options="PageSize=$page ColorModel=RGB InputSlot=RollCutPage StpQuality=High"
say "rasterising the PDF at 720 dpi with gstoraster ($page)"
PPD=$tmp/peer.ppd timed "$tmp/page.pdf" "$tmp/page.ras" "$tmp/gs.log" "$gstoraster" 1 user title 1 "$peer_options" \
    || { tail -n 20 "$tmp/gs.log" >&2; die "gstoraster failed"; }
read -r gs_wall _ <"$tmp/time"
dims=$("$PY" -c '
import struct, sys
d = open(sys.argv[1], "rb").read(4 + 380)
order = ">" if d[:4] in (b"RaSt", b"RaS2", b"RaS3") else "<"
w, h = struct.unpack(order + "2I", d[4 + 372:4 + 380])
print("%d x %d dots" % (w, h))' "$tmp/page.ras")
raster_mb=$(( $(stat -c %s "$tmp/page.ras") / 1048576 ))
say "raster: $raster_mb MiB ($dims), gstoraster $gs_wall s"

ours_env=(env PPD="$bin/ppd/vezezu-do540.ppd" CUPS_CACHEDIR="$tmp/cups-cache")
ours_options="ColorProfile=VEZEZU_SOL_CMYK_NORMAL Screen=Diffusion"
# A first small job builds the profile's lookup table into the cache, as the first
# job of a queue does; every later job takes it from there.
PPD=$bin/ppd/vezezu-do540.ppd "$gstoraster" 1 user title 1 "PageSize=Custom.72x72" <"$tmp/page.pdf" 2>/dev/null |
    "${ours_env[@]}" "$bin/rastertovezezu" 1 user title 1 "$ours_options" >/dev/null 2>"$tmp/warm.log" \
    || { cat "$tmp/warm.log" >&2; die "the first small job failed"; }
ours_walls=() peer_walls=()
for ((i = 1; i <= RUNS; i++)); do
    timed "$tmp/page.ras" /dev/null "$tmp/ours.log" "${ours_env[@]}" "$bin/rastertovezezu" 1 user title 1 "$ours_options" \
        || { tail -n 20 "$tmp/ours.log" >&2; die "rastertovezezu failed"; }
    read -r wall ours_rss user sys <"$tmp/time"
    ours_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    grep -q '^PAGE: 1 1' "$tmp/ours.log" || { cat "$tmp/ours.log" >&2; die "rastertovezezu did not print the page"; }
    say "rastertovezezu run $i: $wall s, $ours_rss kB"
    ours_walls+=("$wall")
    PPD=$tmp/peer.ppd timed "$tmp/page.ras" /dev/null "$tmp/peer.log" "$gp_filter" 1 user title 1 "$peer_options" \
        || { tail -n 20 "$tmp/peer.log" >&2; die "rastertogutenprint failed"; }
    read -r wall peer_rss user sys <"$tmp/time"
    peer_cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    ! grep -q '^ERROR' "$tmp/peer.log" || { grep '^ERROR' "$tmp/peer.log" >&2; die "rastertogutenprint reported errors"; }
    say "rastertogutenprint run $i: $wall s, $peer_rss kB"
    peer_walls+=("$wall")
done
rm -f "$tmp/page.ras"

# The PDF's whole way on our side, as a queue runs it: gstoraster into our filter.
say "gstoraster | rastertovezezu"
cat >"$tmp/pipeline.sh" <<SHEOF
PPD=$bin/ppd/vezezu-do540.ppd $gstoraster 1 user title 1 "PageSize=$page" <"$tmp/page.pdf" 2>"$tmp/pgs.log" |
    PPD=$bin/ppd/vezezu-do540.ppd CUPS_CACHEDIR=$tmp/cups-cache $bin/rastertovezezu 1 user title 1 "$ours_options"
SHEOF
timed /dev/null /dev/null "$tmp/pipeline.log" bash "$tmp/pipeline.sh" || { tail "$tmp/pipeline.log" >&2; die "the pipeline failed"; }
read -r pipe_wall _ <"$tmp/time"
grep -q '^PAGE: 1 1' "$tmp/pipeline.log" || { cat "$tmp/pipeline.log" >&2; die "the pipeline did not print the page"; }

ours=$(median "${ours_walls[@]}") peer=$(median "${peer_walls[@]}")
ppm() { awk -v t="$1" 'BEGIN { printf "%.2f", 60 / t }'; }
row() { printf '%-44s %12s %12s %8s\n' "$@"; }
echo
echo "CUPS filters, one ${WIDTH_MM} x ${LENGTH_MM} mm page at 720 x 720 dpi ($dims), $raster_mb MiB of 8-bit RGB raster"
echo "  ours: rastertovezezu, $ours_options (PPD defaults otherwise: ink set, passes and dot style of the profile)"
echo "  peer: $(basename "$gp_filter"), $gp_uri, $peer_options"
echo
row figure ours peer ratio
row "filter on the raster file, s (median of $RUNS)" "$ours" "$peer" "$(awk -v a="$peer" -v b="$ours" 'BEGIN { printf "%.2fx", a / b }')"
row "pages per minute" "$(ppm "$ours")" "$(ppm "$peer")" "$(awk -v a="$peer" -v b="$ours" 'BEGIN { printf "%.2fx", a / b }')"
row "CPU time (all threads), s (last run)" "$ours_cpu" "$peer_cpu" "$(awk -v a="$peer_cpu" -v b="$ours_cpu" 'BEGIN { printf "%.2fx", a / b }')"
row "peak memory, MiB" "$(awk -v k="$ours_rss" 'BEGIN { printf "%.1f", k / 1024 }')" "$(awk -v k="$peer_rss" 'BEGIN { printf "%.1f", k / 1024 }')" "-"
row "gstoraster (PDF to raster file), s" "$gs_wall" "-" "-"
row "PDF through gstoraster | rastertovezezu, s" "$pipe_wall" "-" "-"
row "PDF pages per minute through the pipeline" "$(ppm "$pipe_wall")" "-" "-"
