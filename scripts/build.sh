#!/usr/bin/env bash
# Configures and builds everything, tests and benchmarks included, into
# build/ (programs in build/bin/).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BUILD_TESTS=ON \
    -DQUORVEL_BUILD_BENCH=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"
