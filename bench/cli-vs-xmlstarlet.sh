#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times `treskel get` and `treskel set` against `xmlstarlet sel -t -v` and `xmlstarlet ed -L -u`
# reading and writing the same value of one XML file, with hyperfine, and prints the median
# times and their ratio (xmlstarlet's over treskel's: how many times faster treskel is).
#
#   bench/cli-vs-xmlstarlet.sh [RUNS]
#   bench/cli-vs-xmlstarlet.sh RUNS FILE XPATH PATH
#
# Without a file: the shared MIME database (/usr/share/mime/packages/freedesktop.org.xml) when
# the machine has it and it is at least 2 MB, otherwise a generated file of the same shape.
# With one: XPATH is the value as xmlstarlet selects it, PATH the same value as treskel finds
# it; the script checks that both read the same text first. The Vulkan registry, for instance:
#
#   bench/cli-vs-xmlstarlet.sh 20 /usr/share/vulkan/registry/vk.xml \
#       '/registry/types/type[1]/@name' /registry/types/type/@name
#
# hyperfine times every run of one command before it starts the next command, so each
# comparison is made of ROUNDS rounds (4 unless the environment sets it) of RUNS / ROUNDS runs
# per command (RUNS is 20 unless given), the two commands in swapped order from one round to
# the next; the medians are those of all the runs. Every set starts from a fresh copy of the
# file (hyperfine --prepare), so both tools edit the same text every time.
#
# treskel is built in build-bench (Release) when it is not there yet; hyperfine and xmlstarlet
# are installed from Debian when missing.
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."

usage() {
    echo "usage: [ROUNDS=N] bench/cli-vs-xmlstarlet.sh [RUNS] | RUNS FILE XPATH PATH" >&2
    exit 2
}
runs=${1:-20}
rounds=${ROUNDS:-4}
[[ "$runs" =~ ^[1-9][0-9]*$ && "$rounds" =~ ^[1-9][0-9]*$ ]] || usage
(($# <= 1 || $# == 4)) || usage
per_round=$(((runs + rounds - 1) / rounds))
treskel=$PWD/build-bench/cli/treskel

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
missing=()
command -v hyperfine > /dev/null || missing+=(hyperfine)
command -v xmlstarlet > /dev/null || missing+=(xmlstarlet)
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -x "$treskel" ]; then
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTRESKEL_BUILD_BENCHMARKS=ON > /dev/null
    cmake --build build-bench --target treskel_cli -j "$(nproc)"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Sets source, xpath and path to the last mime-type's first comment of the MIME database.
mime_database() {
    source=/usr/share/mime/packages/freedesktop.org.xml
    if [ ! -f "$source" ] || [ "$(stat -c %s "$source")" -lt 2000000 ]; then
        # A database of the same shape: a document type named like the root element, then many
        # mime-type elements with a comment each and its translations.
        source=$work/generated.xml
        awk 'BEGIN {
            print "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            print "<!DOCTYPE mime-info ["
            print "<!ELEMENT mime-info (mime-type)+>"
            print "<!ATTLIST mime-info xmlns CDATA #FIXED \"http://www.freedesktop.org/standards/shared-mime-info\">"
            print "]>"
            print "<mime-info>"
            for (i = 0; i < 900; i++) {
                printf "  <mime-type type=\"application/x-type-%d\">\n", i
                printf "    <comment>Document of type %d</comment>\n", i
                for (l = 0; l < 40; l++)
                    printf "    <comment xml:lang=\"l%d\">Translated description %d of type %d</comment>\n", l, l, i
                printf "    <glob pattern=\"*.t%d\"/>\n  </mime-type>\n", i
            }
            print "</mime-info>"
        }' > "$source"
    fi

    # The document type gives the elements a default namespace, which xmlstarlet calls "_".
    local count
    count=$(xmlstarlet sel -t -v 'count(/_:mime-info/_:mime-type)' "$source")
    # The last mime-type's first comment (treskel counts from 0, XPath from 1).
    xpath="/_:mime-info/_:mime-type[$count]/_:comment[1]"

    # The document type bears the root element's name. Where the library counts it among the
    # root's namesakes the root element is /mime-info[1], otherwise /mime-info: take the path
    # that reads the value xmlstarlet reads.
    local value root
    value=$(xmlstarlet sel -t -v "$xpath" "$source")
    path=""
    for root in "/mime-info" "/mime-info[1]"; do
        if [ "$("$treskel" get "$source" "$root/mime-type[$((count - 1))]/comment" 2> /dev/null)" = "$value" ]; then
            path="$root/mime-type[$((count - 1))]/comment"
            return
        fi
    done
    echo "treskel does not read \"$value\" where xmlstarlet reads it ($xpath)" >&2
    exit 1
}

if (($# == 4)); then
    source=$2
    xpath=$3
    path=$4
    [[ "$source" = /* ]] || source=$caller/$source
    if [ ! -f "$source" ]; then
        echo "no file $source" >&2
        exit 1
    fi
else
    mime_database
fi

cp "$source" "$work/orig.xml"
value=$(xmlstarlet sel -t -v "$xpath" "$work/orig.xml")
if [ "$("$treskel" get "$work/orig.xml" "$path")" != "$value" ]; then
    echo "treskel does not read \"$value\" at $path, where xmlstarlet reads it ($xpath)" >&2
    exit 1
fi
echo "File: $source ($(stat -c %s "$source") bytes), value at $path ($xpath): $value"
echo "$rounds rounds of $per_round runs per command"

# Runs two commands, NAME COMMAND NAME COMMAND with treskel's first, in the rounds and adds a
# line of their medians and ratio to the summary. Further arguments go to hyperfine.
summary=()
compare() {
    local ours_name=$1 ours=$2 theirs_name=$3 theirs=$4
    shift 4
    local label=${ours_name// /-} round order
    for ((round = 0; round < rounds; round++)); do
        order=(-n "$ours_name" "$ours" -n "$theirs_name" "$theirs")
        if ((round % 2 == 1)); then
            order=(-n "$theirs_name" "$theirs" -n "$ours_name" "$ours")
        fi
        hyperfine -N --style basic --warmup 2 --runs "$per_round" "$@" \
            --export-json "$work/$label-$round.json" "${order[@]}"
    done
    summary+=("$(
        python3 - "$ours_name" "$theirs_name" "$work/$label"-*.json << 'END'
import json, statistics, sys
ours, theirs = sys.argv[1], sys.argv[2]
times = {ours: [], theirs: []}
for name in sys.argv[3:]:
    with open(name) as file:
        for result in json.load(file)["results"]:
            times[result["command"]] += result["times"]
a, b = (statistics.median(times[n]) * 1000 for n in (ours, theirs))
print(f"{ours}: {a:.2f} ms, {theirs}: {b:.2f} ms (medians of {len(times[ours])} runs each); "
      f"{theirs} / {ours} = {b / a:.2f}")
END
    )")
}

# Both edits write the file in place; treskel replaces it atomically and flushes it to disk.
compare "treskel get" "$treskel get $work/orig.xml $path" \
    "xmlstarlet sel" "xmlstarlet sel -t -v $xpath $work/orig.xml"
compare "treskel set" "$treskel set $work/work.xml $path Benchmark" \
    "xmlstarlet ed -u" "xmlstarlet ed -L -u $xpath -v Benchmark $work/work.xml" \
    --prepare "cp $work/orig.xml $work/work.xml"

# Both edits reached the file.
for tool in treskel xmlstarlet; do
    cp "$work/orig.xml" "$work/work.xml"
    if [ $tool = treskel ]; then
        "$treskel" set "$work/work.xml" "$path" Benchmark
    else
        xmlstarlet ed -L -u "$xpath" -v Benchmark "$work/work.xml"
    fi
    if [ "$(xmlstarlet sel -t -v "$xpath" "$work/work.xml")" != "Benchmark" ]; then
        echo "$tool's edit did not reach the file" >&2
        exit 1
    fi
done

echo
printf '%s\n' "${summary[@]}"
