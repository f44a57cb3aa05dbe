#!/usr/bin/env bash
# The filter on HTML side by side with pandas (read_html, then to_latex) on a
# generated 20,000-row table in LibreOffice Calc's clipboard form, and its
# peak memory against the file's size. pandas drops the merges and the
# formatting, so the ratio is a floor, not a like-for-like. Prints the two
# ratios; timings are medians of several runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh python3-pandas python3-lxml python3-jinja2 time bc hyperfine
scripts/build.sh >/dev/null

runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
filter=build/bin/quorvel-convert
build/bin/quorvel_genhtmltable 20000 >"$work/table.html"
size=$(stat -c %s "$work/table.html")

hyperfine -N --style none --warmup 1 --runs "$runs" --export-csv "$work/times.csv" \
    "$filter --from=html $work/table.html" \
    "/usr/bin/python3 bench/pandas_to_latex.py $work/table.html" >/dev/null
median() { awk -F, -v n="$1" 'NR == n + 1 { print $4 }' "$work/times.csv"; }
t_filter=$(median 1)
t_pandas=$(median 2)
peak_kb=$(/usr/bin/time -f %M "$filter" --from=html "$work/table.html" 2>&1 >/dev/null | tail -1)

printf 'input: %s bytes, 20000 rows of 8 cells in LibreOffice form\n' "$size"
printf 'quorvel-convert --from=html %8.1f ms (median of %d)\n' "$(bc -l <<<"$t_filter*1000")" "$runs"
printf 'pandas read_html + to_latex %8.1f ms\n' "$(bc -l <<<"$t_pandas*1000")"
printf 'peak RSS                    %8d KiB\n' "$peak_kb"
printf 'ratio pandas / quorvel-convert: %6.2f  (target >= 30)\n' "$(bc -l <<<"$t_pandas/$t_filter")"
printf 'ratio peak RSS / file size:     %6.2f  (target <= 16)\n' "$(bc -l <<<"$peak_kb*1024/$size")"
