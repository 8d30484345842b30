#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that building and testing Treskel need, when they are missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libpugixml-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libxml2-utils python3-lxml
    qt6-base-dev libcli11-dev
    clang libclang-rt-dev
    fonts-wqy-microhei
    dpkg-dev fakeroot lintian
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
