#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Loads each file given once, in a fresh process, through TTreskel::LoadFromFileAtomically and
# through plain pugixml load_file (treskel_peak_memory does either), timed whole by hyperfine:
# what a command-line tool pays for a load, start-up and the page faults of fresh memory
# included, which treskel_load_save_benchmarks keeps out by reusing memory.
#   bench/load-once.sh FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
tool=build-bench/bench/treskel_peak_memory
for file in "$@"; do
    hyperfine -N --warmup 5 --runs 40 "$tool pugixml $file" "$tool treskel $file"
done
