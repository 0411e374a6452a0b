#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kurvato and runs every test.
# The exit status is the tests' verdict.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
# Warnings fail the build here (Debian 12's compilers build the project without any).
cmake --preset default -DKVT_WERROR=ON >/dev/null
cmake --build --preset default -j2
ctest --preset default
