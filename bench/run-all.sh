#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every benchmark and comparison in one go: node lists, path builds and reads beside
# pugixml's XPath, loads and saves beside plain pugixml (also as ratios, one process per load),
# peak memory, the same path build with Python's lxml, the command line beside xmlstarlet (on
# the MIME database and the Vulkan registry), and the editor opening a large file.
# Installs what the comparisons need from Debian (python3-lxml, hyperfine, xmlstarlet).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
missing=()
for package in python3-lxml hyperfine xmlstarlet; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]} > 0)); then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTRESKEL_BUILD_BENCHMARKS=ON \
    -DTRESKEL_BUILD_TESTS=OFF
cmake --build build-bench -j "$(nproc)"

echo "== node lists, paths, XPath"
build-bench/bench/treskel_benchmarks
echo "== load and save beside pugixml"
build-bench/bench/treskel_load_save_benchmarks --benchmark_repetitions=10 \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

echo "== loads and saves as ratios to pugixml, one process per load, then the same on one core"
build-bench/bench/treskel_load_ratio
build-bench/bench/treskel_load_ratio --one-core --no-large

echo "== peak memory of a loaded 100 MB document, as a multiple of the file size"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build-bench/bench/treskel_write_catalogue "$work/catalogue.xml" 2950
for mode in treskel pugixml; do
    echo "$mode: $(build-bench/bench/treskel_peak_memory "$mode" "$work/catalogue.xml")"
done

echo "== one load per process, the three largest XML files under /usr/share and the 100 MB one"
mapfile -t largest < <(find /usr/share -name '*.xml' -type f -printf '%s %p\n' 2>/dev/null |
    sort -rn | head -3 | cut -d' ' -f2-)
bench/load-once.sh "${largest[@]}" "$work/catalogue.xml"

echo "== the path build and reads with lxml"
/usr/bin/python3 bench/lxml_paths.py 500 1000

echo "== the command line beside xmlstarlet"
bench/cli-vs-xmlstarlet.sh
if [ -f /usr/share/vulkan/registry/vk.xml ]; then
    bench/cli-vs-xmlstarlet.sh 20 /usr/share/vulkan/registry/vk.xml \
        '/registry/types/type[1]/@name' /registry/types/type/@name
fi

if [ -x build-bench/bench/treskel_editor_benchmarks ]; then
    echo "== the editor opening large files and expanding a node of 400,000 children"
    QT_QPA_PLATFORM=offscreen build-bench/bench/treskel_editor_benchmarks
    echo "== the editor's memory: the 100 MB file opened beside the library's load"
    for mode in library editor; do
        QT_QPA_PLATFORM=offscreen build-bench/bench/treskel_editor_peak_memory "$mode" \
            "$work/catalogue.xml"
    done
    echo "== the editor's memory: a node of 400,000 children expanded, then its last row shown"
    build-bench/bench/treskel_write_wide_node "$work/wide.xml" 400000
    for mode in expand end; do
        QT_QPA_PLATFORM=offscreen build-bench/bench/treskel_editor_peak_memory "$mode" \
            "$work/wide.xml"
    done
fi
