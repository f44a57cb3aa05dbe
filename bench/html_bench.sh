#!/usr/bin/env bash
# The filter on HTML side by side with pandas (read_html, then to_latex) on a
# generated 20,000-row table in LibreOffice Calc's clipboard form, and its
# peak memory against the file's size. pandas drops the merges and the
# formatting, so the ratio is a floor, not a like-for-like. Prints the two
# ratios; timings are medians of several runs, taken in turn.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh python3-pandas python3-lxml python3-jinja2 time bc
scripts/build.sh >/dev/null

runs=${RUNS:-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
filter=build/bin/quorvel-convert
build/bin/quorvel_genhtmltable 20000 >"$work/table.html"
size=$(stat -c %s "$work/table.html")

# Each run of one is followed by a run of the other, so that both see the
# same machine; the medians of their times are compared.
time_ms() {
    local t0 t1
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
"$filter" --from=html "$work/table.html" >/dev/null # warm-up, both
/usr/bin/python3 bench/pandas_to_latex.py "$work/table.html" >/dev/null
: >"$work/filter" && : >"$work/pandas"
for ((i = 0; i < runs; i++)); do
    time_ms "$filter" --from=html "$work/table.html" >>"$work/filter"
    time_ms /usr/bin/python3 bench/pandas_to_latex.py "$work/table.html" >>"$work/pandas"
done
echo "runs (ms): filter $(tr "\n" " " <"$work/filter")/ pandas $(tr "\n" " " <"$work/pandas")"
t_filter=$(median <"$work/filter")
t_pandas=$(median <"$work/pandas")
peak_kb=$(/usr/bin/time -f %M "$filter" --from=html "$work/table.html" 2>&1 >/dev/null | tail -1)

printf 'input: %s bytes, 20000 rows of 8 cells in LibreOffice form\n' "$size"
printf 'quorvel-convert --from=html %8d ms (median of %d)\n' "$t_filter" "$runs"
printf 'pandas read_html + to_latex %8d ms\n' "$t_pandas"
printf 'peak RSS                    %8d KiB\n' "$peak_kb"
printf 'ratio pandas / quorvel-convert: %6.2f  (target >= 30)\n' "$(bc -l <<<"$t_pandas/$t_filter")"
printf 'ratio peak RSS / file size:     %6.2f  (target <= 16)\n' "$(bc -l <<<"$peak_kb*1024/$size")"
