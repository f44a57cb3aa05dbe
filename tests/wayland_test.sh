#!/usr/bin/env bash
# The window on Wayland: weston's headless backend as the compositor, the
# window with Qt's wayland platform, still running after two seconds. (The
# headless backend has no seat, so no clipboard round trip here.)
# Usage: wayland_test.sh BUILD_BIN_DIR
set -uo pipefail
bin=$1
command -v weston >/dev/null || { echo "weston missing: skipped"; exit 77; }
work=$(mktemp -d /tmp/quorvel-wayland-XXXXXX)
chmod 700 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; tail -5 "$work/weston.log" "$work/quorvel.log" 2>/dev/null; echo "0 passed, 1 failed"; exit 1; }

export XDG_RUNTIME_DIR=$work
weston --backend=headless-backend.so --socket=quorvel-test --idle-time=0 >"$work/weston.log" 2>&1 &
pids+=($!)
for ((i = 0; i < 100; i++)); do [[ -S $work/quorvel-test ]] && break; sleep 0.1; done
[[ -S $work/quorvel-test ]] || fail "weston did not start"

# A copy of its own, so that nothing beside the built program is read.
mkdir "$work/app" && cp "$bin/quorvel" "$work/app/"
HOME=$work/app WAYLAND_DISPLAY=quorvel-test QT_QPA_PLATFORM=wayland DISPLAY= \
    "$work/app/quorvel" >"$work/quorvel.log" 2>&1 &
program=$!
pids+=($program)
sleep 2
kill -0 "$program" 2>/dev/null || fail "the window ended on Wayland: $(cat "$work/quorvel.log")"
echo "ok: the window runs on Wayland"
echo "1 passed, 0 failed"
