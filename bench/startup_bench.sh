#!/usr/bin/env bash
# Start-up cost of the window against a bare Qt window built by the same
# CMake, side by side under Xvfb: the time from start until the window is
# visible, and the resident memory once it is. Prints the two ratios.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test bc
scripts/build.sh >/dev/null

source tests/lib.sh
runs=${RUNS:-15}
title=$(window_title build/bin)
title_pattern=$(exact_name "$title")
make_work bench
# Killed, the window saves nothing; it reads the settings beside the build.

start_xvfb 1024x768x24 || { echo "startup_bench: Xvfb did not start" >&2; exit 1; }

# Prints "milliseconds-until-visible resident-KiB" for one start, or nothing
# when the window did not appear within 10 s or the program ended first.
measure() {
    local program=$1 title=$2 t0 t1 pid rss deadline
    t0=$(date +%s%N)
    HOME=$work XDG_CONFIG_HOME= "build/bin/$program" >"$work/$program.log" 2>&1 &
    pid=$!
    deadline=$((t0 + 10000000000))
    # Every 20 ms: fine enough for the times measured, and the processors
    # stay with the program being timed.
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null || (($(date +%s%N) > deadline)); then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            echo "startup_bench: $program did not show its window: $(tail -1 "$work/$program.log")" >&2
            return 0
        fi
        sleep 0.02
    done
    t1=$(date +%s%N)
    sleep 0.3
    rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    echo "$(((t1 - t0) / 1000)) $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: >"$work/bare" && : >"$work/quorvel"
for ((i = 0; i < runs; i++)); do # alternate, so that both see the same machine
    measure quorvel_barewindow '^Bare Qt window$' >>"$work/bare"
    measure quorvel "$title_pattern" >>"$work/quorvel"
done
failed=$((2 * runs - $(cat "$work/bare" "$work/quorvel" | wc -l)))
if [[ ! -s $work/bare || ! -s $work/quorvel ]]; then
    echo "startup_bench: no start succeeded; nothing to compare" >&2
    exit 1
fi
bare_t=$(cut -d' ' -f1 "$work/bare" | median)
quorvel_t=$(cut -d' ' -f1 "$work/quorvel" | median)
bare_m=$(cut -d' ' -f2 "$work/bare" | median)
quorvel_m=$(cut -d' ' -f2 "$work/quorvel" | median)
printf 'start to visible: bare %.1f ms, quorvel %.1f ms (medians of %d)\n' \
    "$(bc -l <<<"$bare_t/1000")" "$(bc -l <<<"$quorvel_t/1000")" "$runs"
printf 'resident memory:  bare %d KiB, quorvel %d KiB\n' "$bare_m" "$quorvel_m"
((failed == 0)) || printf 'failed starts:    %d of %d (left out of the medians)\n' "$failed" "$((2 * runs))"
printf 'ratio start-up time:  %.2f  (target <= 1.3)\n' "$(bc -l <<<"$quorvel_t/$bare_t")"
printf 'ratio resident memory: %.2f  (target <= 1.3)\n' "$(bc -l <<<"$quorvel_m/$bare_m")"
