#!/usr/bin/env bash
# Installs the build into a temporary prefix, checks what a desktop expects
# to find there, and runs the installed filter on the worked example.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
build=$1
make_work install
prefix=$work

cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/quorvel bin/quorvel-convert share/applications/org.quorvel.Quorvel.desktop \
    share/icons/hicolor/scalable/apps/quorvel.svg \
    share/man/man1/quorvel-convert.1.gz share/man/man1/quorvel.1.gz \
    share/bash-completion/completions/quorvel-convert \
    share/metainfo/org.quorvel.quorvel.metainfo.xml share/doc/quorvel/copyright; do
    [[ -s $prefix/$f ]] || fail "$f not installed"
done
desktop-file-validate "$prefix/share/applications/org.quorvel.Quorvel.desktop" || fail "desktop entry invalid"
# Not even a pedantic note: the output is the one line of success.
metainfo=$(appstreamcli validate --pedantic --no-net --no-color \
    "$prefix/share/metainfo/org.quorvel.quorvel.metainfo.xml" 2>&1)
[[ $metainfo == *"Validation was successful." && $(wc -l <<<"$metainfo") -eq 1 ]] ||
    fail "metainfo: $metainfo"
for size in 16 24 32 48 64 128 256; do
    identify "$prefix/share/icons/hicolor/${size}x$size/apps/quorvel.png" | grep -q " ${size}x$size " ||
        fail "icon at $size missing or not ${size}x$size"
done
man -l "$prefix/share/man/man1/quorvel-convert.1.gz" 2>/dev/null | grep -q -- '--rules' ||
    fail "manual page lacks the options"

got=$(printf 'Name\tWert\tEinheit\r\nA\t5%%\tm\r\n' | "$prefix/bin/quorvel-convert")
expected='\begin{center}
\begin{tabular}[h]{c|c|c}
  Name & Wert & Einheit\\\hline
  A & 5\% & m\\
\end{tabular}
\end{center}'
[[ $got == "$expected" ]] || fail "installed filter gave: $got"
pass "installed and ran"
