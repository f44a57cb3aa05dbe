#!/usr/bin/env bash
# The filter on every real clipboard in tests/fixtures/real/, and on the
# spreadsheet's CSV exports of the same sheets, judged twice:
# its output must equal tests/fixtures/expected/real/FILE.tex byte for byte
# (--update writes that file instead), and pdflatex must typeset it in a
# minimal document whose page then shows every text of NAME.visible, the
# cells as the program showed them (NAME is FILE up to its first dot, so
# all flavours of one copy share it).
# What a fixture is known to lose is listed in NAME.lost, one "lost: TEXT"
# line each, under a comment saying why.
# Usage: tests/typeset_fixtures.sh CONVERT_BINARY [--update]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"

convert=${1:?usage: typeset_fixtures.sh CONVERT_BINARY [--update]}
update=${2:-}
command -v pdflatex >/dev/null || skip "pdflatex is missing"
command -v pdftotext >/dev/null || skip "pdftotext is missing"
command -v python3 >/dev/null || skip "python3 is missing"
make_work typeset
export LC_ALL=C.UTF-8

fixtures=$here/fixtures/real
expected=$here/fixtures/expected/real

# Prints each line of visible list $2 that the page text $1 lacks. Both
# sides are compared after NFKC (ligatures, superscript digits, the micro
# sign), with every dash and minus as one "-" (a typed "--" may print as an
# en dash), curly quotes as straight ones, the spacing accents that T1
# prints for ~ and ^ as those characters, and no whitespace at all:
# pdftotext splits cells, sub- and superscripts at will.
missing_on_page() {
    python3 - "$1" "$2" <<'EOF'
import re, sys, unicodedata
SOFT = str.maketrans({"‘": "'", "’": "'", "‚": "'", "′": "'",
                      "“": '"', "”": '"', "„": '"', "″": '"',
                      "˜": "~", "∼": "~", "ˆ": "^", "∆": "Δ"})
def norm(s):
    s = unicodedata.normalize("NFKC", s).translate(SOFT)
    s = re.sub(r"[-\u2010-\u2015\u2212]+", "-", s)
    return re.sub(r"\s+", "", s)
page = norm(open(sys.argv[1], encoding="utf-8", errors="replace").read())
for line in open(sys.argv[2], encoding="utf-8").read().splitlines():
    if norm(line) and norm(line) not in page:
        print(line)
EOF
}

# The minimal document around tabular $1, with the packages that the
# output's leading comment lines name.
document() {
    echo '\documentclass{article}'
    echo '\usepackage[T1]{fontenc}'
    echo '\usepackage[utf8]{inputenc}'
    sed -n '/^%/!q; p' "$1" | grep -o '\\usepackage\(\[[^]]*\]\)\?{[^}]*}'
    printf '%s\n' '\begin{document}'
    cat "$1"
    echo
    printf '%s\n' '\end{document}'
}

# Checks fixture $1 converted with the options $3...; prints nothing when
# it passes, else the reasons. Only the default options ($2 "classic") have
# expected bytes; every style must typeset and show every visible cell.
check() {
    local file=$1 style=$2 name base dir reasons=() flags=() missing
    shift 2
    name=$(basename "$file")
    base=${name%%.*}
    dir=$work/$style/$name
    mkdir -p "$dir"
    [[ $name == *.html ]] && flags=(--from=html)
    [[ $name == *.csv ]] && flags=(--from=csv)
    if ! "$convert" "${flags[@]}" "$@" "$file" >"$dir/table.tex" 2>"$dir/stderr"; then
        echo "the filter failed: $(head -1 "$dir/stderr")"
        return
    fi
    if [[ $style != classic ]]; then
        : # no expected bytes
    elif [[ $update == --update ]]; then
        mkdir -p "$expected"
        cp "$dir/table.tex" "$expected/$name.tex"
    elif [[ ! -f $expected/$name.tex ]]; then
        reasons+=("no expected/real/$name.tex")
    elif ! cmp -s "$dir/table.tex" "$expected/$name.tex"; then
        reasons+=("differs from expected/real/$name.tex")
    fi
    document "$dir/table.tex" >"$dir/doc.tex"
    if ! (cd "$dir" && pdflatex -interaction=nonstopmode -halt-on-error doc.tex >/dev/null 2>&1); then
        reasons+=("pdflatex: $(grep -m1 '^!' "$dir/doc.log" || echo 'failed')")
    elif ! pdftotext -enc UTF-8 "$dir/doc.pdf" "$dir/page.txt"; then
        reasons+=("pdftotext failed")
    else
        # NAME.lost holds what a longtable, which no box can shrink, is known
        # to lose, each with the reason; a tabular must show every text.
        local lost=/dev/null
        [[ $style == siunitx && -f $fixtures/$base.lost ]] && lost=$fixtures/$base.lost
        missing=$(missing_on_page "$dir/page.txt" "$fixtures/$base.visible" |
            grep -vxF -f <(sed -n 's/^lost: //p' "$lost") | paste -sd'|')
        [[ -z $missing ]] || reasons+=("not on the page: $missing")
    fi
    ((${#reasons[@]} == 0)) && return
    local joined
    printf -v joined '%s; ' "${reasons[@]}"
    echo "${joined%; }"
}

# The options of each style: today's defaults, and every option of the
# current forms at once, with the packages that the comment line names.
declare -A styles=(
    [classic]=""
    [booktabs]="--style=booktabs --content=sheet --multirow --colors --label=tab:x
        --caption=Messung --rules=top,header,rows,bottom"
    [siunitx]="--style=booktabs --numbers=siunitx --long=yes --caption=Lang --label=tab:y"
)

passed=0
failed=0
for style in classic booktabs siunitx; do
    read -ra options <<<"${styles[$style]}"
    for file in "$fixtures"/*.html "$fixtures"/*.txt "$fixtures"/*.utf16 "$fixtures"/*.csv; do
        [[ -f $file ]] || continue
        result=$(check "$file" "$style" "${options[@]}")
        if [[ -z $result ]]; then
            echo "ok: $style: $(basename "$file")"
            ((passed++))
        else
            echo "FAIL: $style: $(basename "$file"): $result"
            ((failed++))
        fi
    done
done
echo "$passed passed, $failed failed"
((failed == 0))
