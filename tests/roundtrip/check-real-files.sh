#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Loads and saves real XML files (those under /usr/share) with the document layer.
# Each must come back byte for byte, as loaded and after a value was changed and put back; and
# its tree, written as a document built from nothing, must be the original document in
# canonical form (xmllint --c14n, with white-space-only text between markup removed from both).
# Files that xmllint itself cannot read are skipped, and so are files that use external
# entities, which the layer refuses to read by design. A file that uses entities its external
# subset declares must come back byte for byte; its tree holds those references as written, so
# it is not compared with the canonical form. Fails when any other file does not come back the
# same.
#   check-real-files.sh RESAVE_TOOL [MAX_FILES]
set -uo pipefail

resave=$1
max_files=${2:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

canonical() {
    # Relative DTDs of the original are looked up beside it, for the resaved copy too.
    xmllint --nonet --path "$2" --c14n "$1" 2>/dev/null | perl -0pe 's/>\s+</></g'
}

checked=0 passed=0 skipped=0 refused=0 kept=0
failures=()
while IFS= read -r -d '' file; do
    ((checked >= max_files)) && break
    directory=$(dirname "$file")
    if ! canonical "$file" "$directory" > "$work/original"; then
        skipped=$((skipped + 1))
        continue
    fi
    checked=$((checked + 1))
    if ! "$resave" "$file" "$work/saved.xml" 2> "$work/error"; then
        if grep -q "external entities are never read" "$work/error"; then
            refused=$((refused + 1))
        else
            failures+=("$file: $(head -c 300 "$work/error")")
        fi
        continue
    fi
    if ! cmp -s "$file" "$work/saved.xml"; then
        failures+=("$file: not the same bytes after a load and a save")
    elif ! "$resave" --touch "$file" "$work/touched.xml" 2> "$work/error" ||
        ! cmp -s "$file" "$work/touched.xml"; then
        failures+=("$file: not the same bytes after a value was changed and put back")
    else
        "$resave" --fresh "$file" "$work/fresh.xml" 2> "$work/error"
        fresh=$?
        if ((fresh == 4)); then
            # Entities declared in its external subset, which the layer never reads: the bytes
            # came back, the tree holds their references as written.
            kept=$((kept + 1))
            passed=$((passed + 1))
        elif ((fresh != 0)) || ! canonical "$work/fresh.xml" "$directory" > "$work/resaved" ||
            ! cmp -s "$work/original" "$work/resaved"; then
            failures+=("$file: the tree differs from the document")
        else
            passed=$((passed + 1))
        fi
    fi
done < <(find /usr/share -name '*.xml' -type f -size -100M -print0 2>/dev/null | sort -z)

echo "real XML files: $checked checked, $passed came back the same ($kept of them keeping" \
    "references to entities declared outside the file), $refused refused (external entities)," \
    "$skipped skipped (xmllint cannot read them)"
for failure in "${failures[@]}"; do
    echo "FAILED $failure"
done
((checked >= 200)) || { echo "fewer than 200 files to check"; exit 1; }
((${#failures[@]} == 0))
