#!/usr/bin/env bash
# Builds the driver and riphost, then shows them working: the printer description
# and a settings change that lasts from one run to the next. Settings go to a
# throw-away folder so the user's own are not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh release
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
export XDG_CONFIG_HOME=$demo/config XDG_CACHE_HOME=$demo/cache
bin=build/bin
"$bin/riphost" info
echo "media width before: $("$bin/riphost" get media-width) mm"
"$bin/riphost" set media-width 1219.6
echo "media width after setting 1219.6: $("$bin/riphost" get media-width) mm"
"$bin/riphost" block save "$demo/settings.block"
echo "settings block saved: $(stat -c %s "$demo/settings.block") bytes"
