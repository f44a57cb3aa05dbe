#!/usr/bin/env bash
# The filter on HTML, side by side in one run with what bounds it from below
# and with pandas (read_html, then to_latex), on tables in LibreOffice
# Calc's clipboard form of about 10 MB and 70 MB:
#   read      the file read whole, nothing more;
#   tokenize  our tokenizer with a handler that does nothing;
#   libxml2   libxml2's HTML parser with no handlers, which the filter used;
#   pandas    drops the merges and the formatting, so its ratio is a floor.
# Then each hostile document of tests/HostileHtml.h at 4 and 16 MB against a
# plain table of the same size, and the filter's peak memory against the
# file's size. Times are CPU time (user + system), medians of RUNS rounds
# taken in turn, so that all see the same machine. BUILD=dir uses a build
# tree as it is; without it, scripts/build.sh builds build/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${BUILD:-}" ]; then
    scripts/install-deps.sh test python3-pandas python3-lxml python3-jinja2 time bc
    scripts/build.sh >/dev/null
    BUILD=build
fi

runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin=$BUILD/bin
filter=$bin/quorvel-convert
floors=$bin/quorvel_htmlfloors
hostile=$bin/quorvel_genhostilehtml

# CPU milliseconds of one run of a command, its output dropped.
cpu_ms() {
    local line
    line=$( (
        "$@" >/dev/null 2>&1 || true
        times
    ) | tail -1)
    # "0m0.123s 0m0.045s": the children's user and system time.
    awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d\n", t * 1000 + 0.5 }' <<<"$line"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_kib() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ratio() { bc -l <<<"$1 / ($2 + 0.000001)"; }

# Runs each named command RUNS times in turn; sets t_NAME to its median.
# Arguments: NAME 'command' NAME 'command' ...
measure() {
    local -a names=() commands=()
    while [ $# -gt 0 ]; do
        names+=("$1")
        commands+=("$2")
        shift 2
    done
    local i j
    for ((j = 0; j < ${#names[@]}; j++)); do
        : >"$work/t_${names[j]}"
        eval "${commands[j]}" >/dev/null 2>&1 || true # warm-up
    done
    for ((i = 0; i < runs; i++)); do
        for ((j = 0; j < ${#names[@]}; j++)); do
            # shellcheck disable=SC2086
            cpu_ms ${commands[j]} >>"$work/t_${names[j]}"
        done
    done
    for ((j = 0; j < ${#names[@]}; j++)); do
        printf -v "t_${names[j]}" '%s' "$(median <"$work/t_${names[j]}")"
    done
}

printf '%-22s %9s %9s %9s %9s %9s %10s\n' "table" "read" "tokenize" "libxml2" "ours" "pandas" "peak/file"
for form in 10:27600 70:193000; do
    mb=${form%%:*}
    rows=${form##*:}
    file=$work/table$mb.html
    "$bin/quorvel_genhtmltable" "$rows" >"$file"
    size=$(stat -c %s "$file")
    pairs=(read "$floors read $file" tokenize "$floors tokenize $file"
        libxml2 "$floors libxml2 $file" ours "$filter --from=html --long=no $file")
    # pandas takes a minute a round on the larger file: on the smaller only.
    [ "$mb" = 10 ] && pairs+=(pandas "/usr/bin/python3 bench/pandas_to_latex.py $file")
    t_pandas=-
    measure "${pairs[@]}"
    peak=$(peak_kib "$filter" --from=html --long=no "$file")
    peak_ratio=$(ratio "$peak * 1024" "$size")
    printf '%-22s %9s %9s %9s %9s %9s %10.2f\n' "$mb MB form ($size B)" "$t_read" \
        "$t_tokenize" "$t_libxml2" "$t_ours" "$t_pandas" "$peak_ratio"
    printf '  ours / tokenize: %.2f (target <= 2)  libxml2 / ours: %.2f  peak / file: %.2f (target <= 2.5)\n' \
        "$(ratio "$t_ours" "$t_tokenize")" "$(ratio "$t_libxml2" "$t_ours")" "$peak_ratio"
    [ "$mb" = 10 ] && printf '  pandas / ours: %.1f (target >= 100)\n' "$(ratio "$t_pandas" "$t_ours")"
done

echo
echo "hostile documents, CPU time against a plain table of the same size (target <= 5):"
forms=$("$hostile" | grep -v '^Normal$')
for bytes in 4000000 16000000; do
    "$hostile" Normal "$bytes" >"$work/Normal.html"
    pairs=(Normal "$filter --from=html --long=no $work/Normal.html")
    for f in $forms; do
        "$hostile" "$f" "$bytes" >"$work/$f.html"
        pairs+=("$f" "$filter --from=html --long=no $work/$f.html")
    done
    measure "${pairs[@]}"
    printf '  %d MB: plain table %d ms\n' $((bytes / 1000000)) "$t_Normal"
    for f in $forms; do
        t_name=t_$f
        printf '    %-22s %7d ms  %6.2f  peak/file %5.2f\n' "$f" "${!t_name}" \
            "$(ratio "${!t_name}" "$t_Normal")" \
            "$(ratio "$(peak_kib "$filter" --from=html --long=no "$work/$f.html") * 1024" "$bytes")"
    done
done
