#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `treskel tree` on a document 10,000 elements deep and `treskel ls` on an element with 100,000
# attributes, timed with hyperfine. With a second binary (for instance an older build), both are
# timed side by side.
#   bench/deep-and-wide.sh build/cli/treskel [OTHER_TRESKEL]
set -euo pipefail
tool=${1:-build/cli/treskel}
other=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
depth = 10000
with open(f"{work}/deep.xml", "w") as f:
    f.write("".join(f'<a n="{i}">' for i in range(depth)) + "</a>" * depth + "\n")
with open(f"{work}/wide.xml", "w") as f:
    f.write("<r " + " ".join(f'a{i}="{i}"' for i in range(100000)) + "/>\n")
PY

commands=("$tool tree $work/deep.xml" "$tool ls $work/wide.xml /r")
if [[ -n $other ]]; then
    commands+=("$other tree $work/deep.xml" "$other ls $work/wide.xml /r")
fi
hyperfine --warmup 1 --runs 5 --output=null "${commands[@]}"
