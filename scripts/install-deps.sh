#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need: only those
# missing, so a machine that has them all is left alone.
set -euo pipefail

packages=(
    g++ make cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
    zlib1g-dev libdw-dev libc-ares-dev libcurl4-openssl-dev
    libsqlite3-dev libjpeg62-turbo-dev libgif-dev
    clang libclang-rt-14-dev clang-format clang-tidy
    # The desktop program: Qt 6 Widgets, its SVG icons, and a font so that
    # offscreen screenshots show their texts on any machine.
    qt6-base-dev qt6-svg-dev fonts-dejavu-core
    # Real peers of the network tests and the speed benchmark.
    tinyproxy microsocks dante-server nginx openssl curl hyperfine time
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "install-deps: missing ${missing[*]}; run this script as root" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
