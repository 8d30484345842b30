#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages as a distribution would: a shared library, installed under /usr,
# with the distribution's hardening flags, stripped; then checks each package with lintian.
# usage: scripts/build-debs.sh [BUILD_DIR]   (default build-deb; the packages land there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}

for tool in dpkg-buildflags dpkg-shlibdeps lintian fakeroot; do
    command -v "$tool" >/dev/null || {
        echo "build-debs: $tool is missing (apt-get install dpkg-dev lintian fakeroot)" >&2
        exit 1
    }
done

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

# No run path: under /usr the library is where the loader looks.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_SHARED_LIBS=ON -DTRESKEL_BUILD_TESTS=OFF -DCMAKE_SKIP_INSTALL_RPATH=ON
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && fakeroot cpack -G DEB)

status=0
for package in "$build"/*.deb; do
    echo "== $(basename "$package")"
    lintian --fail-on error,warning "$package" || status=1
done
exit $status
