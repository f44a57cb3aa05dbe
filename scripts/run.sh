#!/usr/bin/env bash
# Sets up, builds and runs the program's main job: the window where there is
# a display, otherwise the filter on the worked example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh >/dev/null
if [[ -n ${DISPLAY:-}${WAYLAND_DISPLAY:-} && -x build/bin/quorvel ]]; then
    exec build/bin/quorvel
fi
printf 'Name\tWert\tEinheit\r\nA\t5%%\tm\r\n' | build/bin/quorvel-convert
