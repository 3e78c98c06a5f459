#!/usr/bin/env bash
# The print-quality figures of our compiled profiles beside ArgyllCMS's on the
# same swatches: for each virtual printer, colprof builds a printer profile
# from the swatches' CGATS file and collink -G -ip links sRGB to it (inverse
# A2B, perceptual gamut mapping); the link's answers on the job's 65^3 RGB grid
# are printed on the same printer and judged by the same measures
# (vz-gamut-report) as the job's own table. Needs ArgyllCMS (scripts/setup.sh).
#   bench/gamut_anchor.sh [BUILD_DIR]        (default build/, a release build)
set -euo pipefail
build=$(realpath "${1:-build}")
report=$build/bin/vz-gamut-report
for tool in colprof collink xicclu; do
    command -v $tool >/dev/null || { echo "gamut_anchor: $tool is missing (ArgyllCMS)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
srgb=/usr/share/color/argyll/ref/sRGB.icm

# The job's grid: node (i, j, k) is RGB (min(4i, 255), min(4j, 255), min(4k, 255)), blue fastest.
awk 'BEGIN { for (i = 0; i < 65; i++) for (j = 0; j < 65; j++) for (k = 0; k < 65; k++)
             printf "%.6f %.6f %.6f\n", (4*i > 255 ? 255 : 4*i) / 2.55, (4*j > 255 ? 255 : 4*j) / 2.55, (4*k > 255 ? 255 : 4*k) / 2.55 }' \
    > "$work/grid.txt"

for printer in standard alternate; do
    if [ $printer = standard ]; then profile=$build/bin/Profiles/VEZEZU_SOL_CMYK_NORMAL.icc
    else profile=$build/alternate-printer/ALTERNATE_CMYK.icc; fi
    "$build/bin/vz-virtual-printer" --ink-set CMYK --printer $printer --cgats "$work/$printer.ti3" --builtin "$work/$printer.swatches"
    (cd "$work" && colprof -qm -l 300 -O $printer.icc $printer >/dev/null)
    (cd "$work" && collink -qm -G -ip -l 300 "$srgb" $printer.icc $printer-link.icm >/dev/null)
    xicclu -v0 -ff -s 100 "$work/$printer-link.icm" < "$work/grid.txt" > "$work/$printer-inks.txt"
    echo "== $printer printer"
    "$report" "$profile" --printer-model $printer
    "$report" --inks "$work/$printer-inks.txt" --ink-set CMYK --printer-model $printer | sed '1s/.*/ArgyllCMS collink -G -ip on the same swatches/'
done
