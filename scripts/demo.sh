#!/usr/bin/env bash
# Builds the driver and riphost, then prints the bundled test picture the way a
# user would: 300 mm wide, colour-managed with the bundled CMYK profile, to a
# print file, and draws that file's preview. Settings and caches go to a
# throw-away folder, so the user's own are not touched.
#   scripts/demo.sh [OUTPUT-FOLDER]      (default: build/demo)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
out=${1:-build/demo}
mkdir -p "$out"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache
bin=build/bin
"$bin/riphost" info
"$bin/riphost" --no-gui print "$bin/Images/vezezu_test_picture.png" --width 300mm \
    --profile VEZEZU_SOL_CMYK_NORMAL.icc --out "$out/test_picture.prn"
"$bin/riphost" preview "$out/test_picture.prn" -o "$out/test_picture_preview.png" --width 1200
echo "print file: $out/test_picture.prn"
echo "preview:    $out/test_picture_preview.png"
