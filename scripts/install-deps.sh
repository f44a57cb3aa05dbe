#!/usr/bin/env bash
# Installs the Debian packages of one of two sets: "run", what the programs
# need to build and run (compiler, CMake, Qt and its translations), or
# "test", those and everything the tests and benchmarks use besides (TeX
# Live, Xvfb, weston, lintian, the sanitizers' clang, ...). Quick and
# silent when everything is present: the package lists are refreshed only
# when something must be installed. Further arguments are more packages.
# Usage: install-deps.sh run|test [PACKAGE]...
set -euo pipefail

run_packages=(
    cmake g++ make pkg-config
    qt6-base-dev libgl-dev
    qt6-tools-dev qt6-l10n-tools # qt_add_translations: lupdate, lrelease
    qt6-translations-l10n        # Qt's own texts in German
    qt6-wayland
)
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    libxml2-dev # only for the HTML benchmark's floor: the programs do not link it
    clang libclang-rt-14-dev
    xvfb xauth xclip xdotool openbox wmctrl x11-utils imagemagick
    at-spi2-core python3-pyatspi dbus-daemon # the screen reader's view of the window
    fonts-dejavu-core fonts-liberation
    help2man desktop-file-utils man-db
    texlive-latex-base texlive-latex-recommended texlive-plain-generic cm-super-minimal
    texlive-latex-extra texlive-science
    poppler-utils valgrind
    weston lintian appstream dpkg-dev file
)

set_name=${1:-}
shift || true
case $set_name in
run) packages=("${run_packages[@]}" "$@") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}" "$@") ;;
*)
    echo "usage: $0 run|test [PACKAGE]..." >&2
    exit 2
    ;;
esac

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
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
