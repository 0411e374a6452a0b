#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that building, running and testing Kurvato need.
# Skips everything that is already installed; uses sudo when not run as root.
set -euo pipefail

KVT_PACKAGES=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-svg-dev libqcustomplot-dev
  libzip-dev libexpat1-dev libdeflate-dev libutf8proc-dev libfmt-dev libcli11-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  python3-openpyxl python3-xlwt python3-xlrd python3-numpy time
  nlohmann-json3-dev
  clang-format bash-completion
)

missing=()
for p in "${KVT_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
