#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian (no error, no warning)
# and checks its control fields and file list.
# Usage: package_test.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
build=$1

cmake --build "$build" --target package >"$build/package.log" 2>&1 || fail "cpack: $(tail -5 "$build/package.log")"
version=$(grep -m1 '^CMAKE_PROJECT_VERSION:' "$build/CMakeCache.txt" | cut -d= -f2)
deb="$build/quorvel_${version}_$(dpkg --print-architecture).deb"
[[ -s $deb ]] || fail "no $deb"

# Its own failure, as to an unknown option, fails the test too.
report=$(lintian --fail-on error,warning "$deb" 2>&1)
status=$?
tags=$(grep -E '^[EW]: ' <<<"$report")
[[ $status -eq 0 && -z $tags ]] || fail "lintian (exit $status): ${tags:-$report}"
# Neither program searches folders of its own for libraries.
for program in quorvel quorvel-convert; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/bin/$program" >"$build/packaged-$program"
    readelf -d "$build/packaged-$program" | grep -q -E 'RPATH|RUNPATH' &&
        fail "$program has a library search path"
done


info=$(dpkg-deb -f "$deb" Package Depends Recommends)
grep -q '^Depends: .*libqt6widgets6' <<<"$info" || fail "Depends lacks Qt: $info"
grep -q '^Recommends: qt6-wayland' <<<"$info" || fail "Recommends lacks qt6-wayland: $info"

files=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
for f in ./usr/bin/quorvel ./usr/bin/quorvel-convert \
    ./usr/share/applications/org.quorvel.Quorvel.desktop \
    ./usr/share/metainfo/org.quorvel.quorvel.metainfo.xml \
    ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/quorvel.png \
    ./usr/share/icons/hicolor/scalable/apps/quorvel.svg \
    ./usr/share/man/man1/quorvel.1.gz ./usr/share/man/man1/quorvel-convert.1.gz \
    ./usr/share/bash-completion/completions/quorvel-convert \
    ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz; do
    grep -qx -- "$f" <<<"$files" || fail "package lacks $f"
done
unexpected=$(grep -v -E '^\./usr/(bin|share)(/|$)' <<<"$files" | grep -v -x '\./usr/\?' || true)
[[ -z $unexpected ]] || fail "files outside /usr/bin and /usr/share: $unexpected"
pass "$deb"
