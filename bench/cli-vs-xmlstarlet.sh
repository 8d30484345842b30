#!/usr/bin/env bash
# Times `treskel get` and `treskel set` against `xmlstarlet sel` and `xmlstarlet ed -u` reading
# and writing the same value of an XML file of at least 2 MB, with hyperfine, and prints the
# ratios (treskel's mean time over xmlstarlet's: below 1 means treskel is faster).
#
#   bench/cli-vs-xmlstarlet.sh [RUNS]
#
# The file is the shared MIME database (/usr/share/mime/packages/freedesktop.org.xml) when the
# machine has it, otherwise a generated file of the same shape. treskel is built in build-bench
# (Release) when it is not there yet; hyperfine and xmlstarlet are installed from Debian when
# missing.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-20}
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
count=$(xmlstarlet sel -t -v 'count(/_:mime-info/_:mime-type)' "$source")
# The last mime-type's first comment (treskel counts from 0, XPath from 1).
xpath="/_:mime-info/_:mime-type[$count]/_:comment[1]"

cp "$source" "$work/treskel.xml"
cp "$source" "$work/xmlstarlet.xml"
value=$(xmlstarlet sel -t -v "$xpath" "$work/xmlstarlet.xml")
# The document type bears the root element's name. Where the library counts it among the root's
# namesakes the root element is /mime-info[1], otherwise /mime-info: take the path that reads
# the value xmlstarlet reads.
path=""
for root in "/mime-info" "/mime-info[1]"; do
    candidate="$root/mime-type[$((count - 1))]/comment"
    if [ "$("$treskel" get "$work/treskel.xml" "$candidate" 2> /dev/null)" = "$value" ]; then
        path=$candidate
        break
    fi
done
if [ -z "$path" ]; then
    echo "treskel does not read \"$value\" where xmlstarlet reads it ($xpath)" >&2
    exit 1
fi
echo "File: $source ($(stat -c %s "$source") bytes), value at $path: $value"

# Both edits write the file in place; treskel replaces it atomically and flushes it to disk.
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/get.csv" \
    -n "treskel get" "$treskel get $work/treskel.xml $path" \
    -n "xmlstarlet sel" "xmlstarlet sel -t -v $xpath $work/xmlstarlet.xml"
hyperfine -N --warmup 3 --runs "$runs" --export-csv "$work/set.csv" \
    -n "treskel set" "$treskel set $work/treskel.xml $path Benchmark" \
    -n "xmlstarlet ed -u" "xmlstarlet ed -L -u $xpath -v Benchmark $work/xmlstarlet.xml"

if [ "$("$treskel" get "$work/treskel.xml" "$path")" != "Benchmark" ] ||
    [ "$(xmlstarlet sel -t -v "$xpath" "$work/xmlstarlet.xml")" != "Benchmark" ]; then
    echo "an edit did not reach the file" >&2
    exit 1
fi

# The mean times (seconds) are the second column of the CSV files, treskel's row first.
ratio() {
    awk -F, 'NR == 2 { ours = $2 } NR == 3 { theirs = $2 }
             END { printf "%.1f ms vs %.1f ms, ratio %.2f\n", ours * 1000, theirs * 1000, ours / theirs }' "$1"
}
echo
echo "get: treskel vs xmlstarlet sel:   $(ratio "$work/get.csv")"
echo "set: treskel vs xmlstarlet ed -u: $(ratio "$work/set.csv")"
