#!/usr/bin/env bash
# install-queue.sh - adds a print queue for the Vezezu DO-540 with its PPD.
#
#   scripts/install-queue.sh NAME URI [lpadmin options...]
#   scripts/install-queue.sh DO540 socket://printer:9100
#   scripts/install-queue.sh DO540 usb://Vezezu/DO-540 -o Carriage=42in
#
# The PPD is the one CUPS lists (lpinfo -m, ".../vezezu-do540.ppd"), else the file
# $VZ_PPD (default /usr/share/ppd/vezezu/vezezu-do540.ppd). Runs against the
# scheduler of $CUPS_SERVER, like every CUPS command.
set -euo pipefail
export PATH=$PATH:/usr/sbin:/sbin

die() { echo "install-queue: $*" >&2; exit 1; }
(($# >= 2)) || die "usage: $0 NAME URI [lpadmin options...]"
name=$1 uri=$2
shift 2

model=$(lpinfo -m 2>/dev/null | awk '$1 ~ /(^|\/)vezezu-do540\.ppd$/ { print $1; exit }') || true
if [[ -n $model ]]; then
    source=(-m "$model")
else
    ppd=${VZ_PPD:-/usr/share/ppd/vezezu/vezezu-do540.ppd}
    [[ -r $ppd ]] || die "CUPS lists no vezezu-do540.ppd and $ppd is not there (is the driver installed?)"
    model=$ppd
    source=(-P "$ppd")
fi
# CUPS warns that PPD drivers are deprecated; the queue works all the same.
lpadmin -p "$name" -E -v "$uri" "${source[@]}" -o printer-error-policy=abort-job "$@" \
    2> >(grep -v -i 'deprecated' >&2 || true)
echo "install-queue: queue $name on $uri with $model" >&2
