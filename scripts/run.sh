#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the editor on the given file, or on the sample
# document when no file is given.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"

editor=build/editor/TreskelEditor
if [ ! -x "$editor" ]; then
    echo "The editor is not built yet." >&2
    exit 1
fi
exec "$editor" "${1:-examples/family.xml}"
