#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: the window where there is
# a display, otherwise the filter on the worked example. It installs only
# what the two programs need and builds only them, saying what it does and
# how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
step() { echo "run.sh: $* ($((SECONDS - start)) s so far)" >&2; }

step "checking the packages that building and running need"
scripts/install-deps.sh run
step "configuring build/ (Release, without tests and benchmarks)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=OFF \
    -DQUORVEL_BUILD_BENCH=OFF >/dev/null
step "building quorvel and quorvel-convert into build/bin/"
cmake --build build -j"$(nproc)" --target quorvel quorvel-convert >/dev/null
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    step "ready; starting the window"
    exec build/bin/quorvel
fi
step "ready; no display, so the filter converts the worked example"
printf 'Name\tWert\tEinheit\r\nA\t5%%\tm\r\n' | build/bin/quorvel-convert
