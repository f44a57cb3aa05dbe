#!/usr/bin/env bash
# The window on Wayland: weston's headless backend as the compositor, the
# window with Qt's wayland platform, still running after two seconds. (The
# headless backend has no seat, so no clipboard round trip here.)
# Usage: wayland_test.sh BUILD_BIN_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
bin=$1
command -v weston >/dev/null || skip "weston missing"
make_work wayland # private, as weston wants its runtime directory
fail_logs=("$work/weston.log" "$work/quorvel.log")

export XDG_RUNTIME_DIR=$work
weston --backend=headless-backend.so --socket=quorvel-test --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
wait_for 30 test -S "$work/quorvel-test" || fail "weston did not start"

# A copy of its own, so that nothing beside the built program is read.
mkdir "$work/app" && cp "$bin/quorvel" "$work/app/"
HOME=$work/app WAYLAND_DISPLAY=quorvel-test QT_QPA_PLATFORM=wayland DISPLAY= \
    "$work/app/quorvel" >"$work/quorvel.log" 2>&1 &
program=$!
pids+=($program)
sleep 2
kill -0 "$program" 2>/dev/null || fail "the window ended on Wayland: $(cat "$work/quorvel.log")"
pass "the window runs on Wayland"
