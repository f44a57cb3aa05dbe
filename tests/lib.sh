# shellcheck shell=bash
# Shared by the shell tests and the start-up benchmark; sourced, never run.
# A work directory whose started processes end with the script, polling
# for a condition instead of guessing how long it takes, the result lines
# that ctest's logs are read for, and an X display of the script's own.
# The sourcing script chooses its shell options; all of this also holds
# under "set -e".

# Creates $work, /tmp/quorvel-$1-XXXXXX with mode $2 (700 by default). At
# exit every pid the script added to $pids is ended, every file system it
# added to $mounts is unmounted, and the directory is removed.
make_work() {
    work=$(mktemp -d "/tmp/quorvel-$1-XXXXXX") || exit 1
    chmod "${2:-700}" "$work"
    pids=()
    mounts=()
    trap cleanup EXIT
}

cleanup() {
    local p m
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    # Only now: a program still running from a mount keeps it busy.
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
    rm -rf "$work"
}

# Runs the command until it succeeds, for at most $1 seconds, its output
# discarded. Its words are expanded once: whatever must be read afresh at
# every try (the clipboard, a pixel) belongs inside a function.
wait_for() {
    local limit=$1 start=$SECONDS
    shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS - start >= limit)) && return 1
        sleep 0.1
    done
}

# Ends the test as failed: the reason (after "$test_name: " where the
# script set one), the last lines of the logs listed in $fail_logs, and the
# count line.
fail() {
    echo "FAIL: ${test_name:+$test_name: }$*"
    ((${#fail_logs[@]} == 0)) || tail -5 "${fail_logs[@]}" 2>/dev/null
    echo "0 passed, 1 failed"
    exit 1
}
fail_logs=()

pass() {
    echo "ok: $*"
    echo "1 passed, 0 failed"
}

# The exit code the tests declare as SKIP_RETURN_CODE.
skip() {
    echo "skipped: $*"
    exit 77
}

# Starts Xvfb with a screen of geometry $1 (further arguments go to Xvfb)
# on a free display, which -displayfd names once the server accepts
# connections, and exports DISPLAY.
# WORKAROUND: an X server resets when its last client leaves, as each poll
# of wmctrl or xdotool does until openbox or the program is connected, and
# drops a connection that arrives meanwhile; -noreset keeps it up.
start_xvfb() {
    local geometry=$1
    shift
    Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset "$@" 3>"$work/display" >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 30 test -s "$work/display" || return 1
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}

# Starts openbox and waits until it has taken the screen over, so that the
# windows started after it are framed, placed and focused by it.
start_openbox() {
    openbox >/dev/null 2>&1 &
    pids+=("$!")
    wait_for 30 wmctrl -m
}

# The main window's title: "Quorvel" and the version that the filter in
# directory $1, built with it, reports.
window_title() {
    local version
    version=$("$1/quorvel-convert" --version | awk 'NR == 1 { print $NF }') || return 1
    [[ -n $version ]] || return 1
    echo "Quorvel $version"
}

# An xdotool --name pattern for exactly the title $1.
exact_name() {
    printf '^%s$\n' "$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1")"
}
