#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test: once in a plain build, the command-line
# tool's again in a build without Qt, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzz target for about a minute (clang's libFuzzer, with both sanitizers), and last the
# Debian packages, built as a distribution would and checked with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRESKEL_WARNINGS_AS_ERRORS=ON \
    -DTRESKEL_BUILD_BENCHMARKS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The library and the command-line tool on a machine without Qt: configured with Qt out of
# sight, the tool and its tests built and run.
cmake -S . -B build-nogui -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRESKEL_WARNINGS_AS_ERRORS=ON \
    -DTRESKEL_GUI=OFF -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=TRUE --no-warn-unused-cli
cmake --build build-nogui -j "$jobs" --target treskel_cli_tests
build-nogui/tests/cli/treskel_cli_tests

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTRESKEL_SANITIZE=ON \
    -DTRESKEL_WARNINGS_AS_ERRORS=ON
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --timeout 900

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTRESKEL_FUZZ=ON -DTRESKEL_BUILD_TESTS=OFF -DTRESKEL_BUILD_PROGRAMS=OFF
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs"

scripts/build-debs.sh build-deb
