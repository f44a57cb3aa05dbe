#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Quick and
# silent when everything is present: the package lists are refreshed only
# when something must be installed.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev libgl-dev
    libxml2-dev # only for the HTML benchmark's floor: the programs do not link it
    clang libclang-rt-14-dev
    xvfb xauth xclip xdotool openbox wmctrl x11-utils imagemagick
    at-spi2-core python3-pyatspi dbus-daemon # the screen reader's view of the window
    fonts-dejavu-core fonts-liberation
    help2man desktop-file-utils man-db
    texlive-latex-base texlive-latex-recommended texlive-plain-generic cm-super-minimal
    texlive-latex-extra texlive-science
    poppler-utils valgrind
    weston qt6-wayland lintian appstream dpkg-dev file
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "install-deps: missing packages: ${missing[*]}; run as root to install them" >&2
    exit 1
fi
echo "install-deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
