#!/usr/bin/env bash
# Typesets the LibreOffice fixtures in the classic and the booktabs style
# into the README's pictures, docs/style-*.png.
# Usage: tools/typeset_styles.sh CONVERT_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
convert=${1:?usage: typeset_styles.sh CONVERT_BINARY}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=$here/tests/fixtures

picture() {
    local name=$1 fixture=$fixtures/$2
    shift 2
    "$convert" --from=html "$@" "$fixture" >"$work/$name.tex"
    {
        echo '\documentclass{article}'
        echo '\usepackage[T1]{fontenc}'
        sed -n '1s/^% //p' "$work/$name.tex" | grep '^\\usepackage' || true
        echo '\pagestyle{empty}'
        echo '\begin{document}'
        cat "$work/$name.tex"
        echo '\end{document}'
    } >"$work/$name-doc.tex"
    (cd "$work" && pdflatex -interaction=nonstopmode -halt-on-error "$name-doc.tex" >/dev/null)
    pdftoppm -r 130 -png -singlefile "$work/$name-doc.pdf" "$work/$name"
    convert "$work/$name.png" -trim -bordercolor white -border 12 "$here/docs/style-$name.png"
}

picture classic libreoffice-calc.html --rules=left,inner,right,top,header,rows,bottom --caption=Messung
picture booktabs libreoffice-calc.html --style=booktabs --content=sheet --label=tab:messung --caption=Messung \
    --multirow --rules=top,header,rows,bottom
picture numbers real/libreoffice-formats.html --style=booktabs --content=sheet \
    --rules=top,header,bottom
