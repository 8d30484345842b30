#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once in a plain build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and then each fuzz target for about a minute
# (clang's libFuzzer, with both sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRESKEL_WARNINGS_AS_ERRORS=ON \
    -DTRESKEL_BUILD_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTRESKEL_SANITIZE=ON \
    -DTRESKEL_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 900

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESKEL_FUZZ=ON -DTRESKEL_BUILD_TESTS=OFF -DTRESKEL_BUILD_PROGRAMS=OFF
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"
