#!/usr/bin/env bash
# Measures the filter side by side with a similar converter, with its own
# percent mode (the escaping of earlier versions) and with a plain copy of
# the same bytes, and its peak memory on a small and a large input. Two
# tables: the plain one, and the hard one whose cells also hold math,
# braces, commands, carets and prices; the booktabs style beside the
# classic one, and an earlier build of the filter beside this one, in the
# default mode and in percent mode (its path as the argument, or in
# BASELINE); and the plain one as CSV, every eighth row with a quoted field
# that holds a comma, against csv2latex on its own format and the same table
# read as text, on the threads the filter takes by default and on one.
# Prints the ratios; each timing is the median of several runs. Where
# valgrind is installed, the ratios against the earlier build also in
# instructions, which a loaded machine does not blur; valgrind runs no
# AVX-512, so these count the AVX2 paths.
# Usage: bench/filter_bench.sh [EARLIER_FILTER]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test csv2latex time bc hyperfine
scripts/build.sh >/dev/null

runs=${RUNS:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gen=build/bin/quorvel_gentable
filter=${FILTER:-build/bin/quorvel-convert}
baseline=${1:-${BASELINE:-$filter}}

"$gen" 500000 >"$work/table.txt"      # about 21 MB
"$gen" 500000 hard >"$work/hard.txt"  # about 26 MB
"$gen" 50000 >"$work/small.txt"       # about 2 MB
"$gen" 5000000 >"$work/large.txt"     # about 210 MB

# CSV as csv2latex reads it with --block d: commas, and double quotes
# around a field that holds one.
to_csv() { awk 'BEGIN { FS = "\t"; OFS = "," } NR % 8 == 0 { $2 = "\"" $2 ", " NR "\"" } { $1 = $1; print }' "$1"; }
to_csv "$work/table.txt" >"$work/table.csv"
to_csv "$work/small.txt" >"$work/small.csv"
to_csv "$work/large.txt" >"$work/large.csv"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
median() { awk -F, -v n="$2" 'NR == n + 1 { print $4 }' "$work/times-$1.csv"; }

# hyperfine times each group side by side; medians in seconds. The
# converters run without a shell between (their output goes to /dev/null);
# the copy needs a pipe, so it is timed against the filter under a shell.
for table in table hard; do
    hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$work/times-$table.csv" \
        "$filter $work/$table.txt" \
        "csv2latex --nohead --separator t --block n $work/$table.txt" \
        "$filter --escape=percent $work/$table.txt" \
        "$filter --style=booktabs --rules=top,header,bottom $work/$table.txt" \
        "$baseline $work/$table.txt" \
        "$baseline --escape=percent $work/$table.txt" >/dev/null
done
hyperfine -N --style none --warmup 2 --runs "$runs" --export-csv "$work/times-csv.csv" \
    "$filter --from=csv $work/table.csv" \
    "csv2latex --nohead --separator c --block d $work/table.csv" \
    "$filter $work/table.txt" \
    "$filter --threads=1 --from=csv $work/table.csv" >/dev/null
hyperfine --style none --warmup 2 --runs "$runs" --export-csv "$work/times-shell.csv" \
    "$filter '$work/table.txt' >/dev/null" \
    "cat '$work/table.txt' | cat >/dev/null" >/dev/null
t_filter_shell=$(median shell 1)
t_cat=$(median shell 2)
m_small=$(peak_kb "$filter" "$work/small.txt")
m_large=$(peak_kb "$filter" "$work/large.txt")
# Standard input from a pipe goes through the spool.
m_pipe=$(peak_kb bash -c 'cat "$1" | exec "$2"' - "$work/large.txt" "$filter")
m_csv_small=$(peak_kb "$filter" --from=csv "$work/small.csv")
m_csv_large=$(peak_kb "$filter" --from=csv "$work/large.csv")

for table in table hard; do
    t_filter=$(median $table 1)
    t_other=$(median $table 2)
    t_percent=$(median $table 3)
    t_booktabs=$(median $table 4)
    t_baseline=$(median $table 5)
    t_baseline_percent=$(median $table 6)
    printf '%s table: %s bytes, 500000 rows of 8 cells\n' \
        "$([[ $table == hard ]] && echo hard || echo plain)" "$(stat -c %s "$work/$table.txt")"
    printf '  quorvel-convert %8.1f ms (median of %d; markup mode, the default)\n' \
        "$(bc -l <<<"$t_filter*1000")" "$runs"
    printf '    --escape=percent %5.1f ms\n' "$(bc -l <<<"$t_percent*1000")"
    printf '  csv2latex       %8.1f ms\n' "$(bc -l <<<"$t_other*1000")"
    printf '  ratio csv2latex / quorvel-convert: %6.2f  (target >= 10)\n' \
        "$(bc -l <<<"$t_other/$t_filter")"
    printf '  ratio markup / percent mode:       %6.2f  (target <= 1.3)\n' \
        "$(bc -l <<<"$t_filter/$t_percent")"
    printf '  ratio booktabs / classic style:    %6.2f  (target <= 1.1)\n' \
        "$(bc -l <<<"$t_booktabs/$t_filter")"
    if [[ $baseline == "$filter" ]]; then
        echo '  ratio this / an earlier build: give its filter as the argument'
    else
        printf '  ratio this / earlier build:        %6.2f  (target <= 1.1; %s)\n' \
            "$(bc -l <<<"$t_filter/$t_baseline")" "$baseline"
        printf '  ratio this / earlier, percent mode: %5.2f  (target <= 1.1)\n' \
            "$(bc -l <<<"$t_percent/$t_baseline_percent")"
    fi
done
# Instructions of one run each (cachegrind): the same on any load.
instructions() {
    valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=/dev/null "$@" 2>&1 \
        >/dev/null | awk '/I +refs/ { gsub(",", "", $NF); print $NF }'
}
if [[ $baseline != "$filter" ]] && command -v valgrind >/dev/null; then
    i_percent=$(instructions "$filter" --escape=percent "$work/table.txt")
    i_baseline_percent=$(instructions "$baseline" --escape=percent "$work/table.txt")
    i_markup=$(instructions "$filter" "$work/table.txt")
    i_baseline=$(instructions "$baseline" "$work/table.txt")
    printf 'plain table in instructions: percent mode %d M, earlier %d M; markup %d M, earlier %d M\n' \
        $((i_percent / 1000000)) $((i_baseline_percent / 1000000)) $((i_markup / 1000000)) \
        $((i_baseline / 1000000))
    printf '  ratio this / earlier, percent mode: %5.3f  (target <= 1.1)\n' \
        "$(bc -l <<<"$i_percent/$i_baseline_percent")"
    printf '  ratio this / earlier, markup mode:  %5.3f\n' "$(bc -l <<<"$i_markup/$i_baseline")"
    printf '  ratio markup / percent mode:        %5.3f  (target <= 1.3)\n' \
        "$(bc -l <<<"$i_markup/$i_percent")"
    i_csv=$(instructions "$filter" --from=csv "$work/table.csv")
    i_baseline_csv=$(instructions "$baseline" --from=csv "$work/table.csv")
    printf 'CSV table in instructions: %d M, earlier %d M\n' $((i_csv / 1000000)) \
        $((i_baseline_csv / 1000000))
fi
t_csv=$(median csv 1)
t_csv_other=$(median csv 2)
t_csv_text=$(median csv 3)
t_csv_one=$(median csv 4)
printf 'CSV table: %s bytes, the plain table with commas, a quoted field every 8 rows\n' \
    "$(stat -c %s "$work/table.csv")"
printf '  quorvel-convert --from=csv %8.1f ms (the threads it takes by default)\n' \
    "$(bc -l <<<"$t_csv*1000")"
printf '    --threads=1              %8.1f ms\n' "$(bc -l <<<"$t_csv_one*1000")"
printf '  csv2latex --block d        %8.1f ms\n' "$(bc -l <<<"$t_csv_other*1000")"
printf '  ratio csv2latex / quorvel-convert: %6.2f  (target >= 10; one thread %.2f)\n' \
    "$(bc -l <<<"$t_csv_other/$t_csv")" "$(bc -l <<<"$t_csv_other/$t_csv_one")"
printf '  ratio CSV / the same table as text: %5.2f\n' "$(bc -l <<<"$t_csv/$t_csv_text")"
printf '  peak RSS %d KiB on %s bytes, %d KiB on %s bytes\n' "$m_csv_small" \
    "$(stat -c %s "$work/small.csv")" "$m_csv_large" "$(stat -c %s "$work/large.csv")"
printf '  ratio peak RSS 200 MB / 2 MB:      %6.2f  (target <= 1.5)\n' \
    "$(bc -l <<<"$m_csv_large/$m_csv_small")"
printf 'cat | cat       %8.1f ms (filter under the same shell: %.1f ms)\n' \
    "$(bc -l <<<"$t_cat*1000")" "$(bc -l <<<"$t_filter_shell*1000")"
printf 'peak RSS        %8d KiB on %s bytes, %d KiB on %s bytes\n' \
    "$m_small" "$(stat -c %s "$work/small.txt")" "$m_large" "$(stat -c %s "$work/large.txt")"
printf 'peak RSS, pipe  %8d KiB on %s bytes\n' "$m_pipe" "$(stat -c %s "$work/large.txt")"
printf 'ratio quorvel-convert / copy:      %6.2f  (target <= 3)\n' "$(bc -l <<<"$t_filter_shell/$t_cat")"
printf 'ratio peak RSS 200 MB / 2 MB:      %6.2f  (target <= 1.5)\n' "$(bc -l <<<"$m_large/$m_small")"
printf 'ratio peak RSS pipe 200 MB / 2 MB: %6.2f  (target <= 1.5)\n' "$(bc -l <<<"$m_pipe/$m_small")"
