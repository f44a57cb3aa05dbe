#!/usr/bin/env bash
# Installs everything the tests use, builds and runs every test: the suite
# in build/, then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-san/ (clang), which also runs the fuzz
# targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
scripts/build.sh
(cd build && ctest --output-on-failure -j2)

CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_SANITIZE=ON -DQUORVEL_BUILD_FUZZ=ON -DQUORVEL_BUILD_BENCH=OFF >/dev/null
cmake --build build-san -j"$(nproc)"
cd build-san
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --output-on-failure -j2
