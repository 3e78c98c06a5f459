#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# when any is missing, and the further packages named as arguments (a script's
# own needs). Safe to run again; does nothing when all are present.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcups2-dev libcupsimage2-dev cups-daemon cups-client
    cups cups-filters ghostscript file dpkg-dev
    libpng-dev libtiff-dev libjpeg-dev
    libcli11-dev liblcms2-dev
    libfreetype-dev fonts-liberation
    libpugixml-dev
    qt6-base-dev libxcb1-dev
    argyll
    clang libclang-rt-14-dev
    python3
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $EUID -ne 0 ]]; then
    echo "setup: missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
    exit 1
fi
echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >&2
apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
