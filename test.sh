#!/usr/bin/env bash
# Installs what is missing, builds Kurvato and runs every test.
# The exit status is the tests' verdict.
set -euo pipefail
cd "$(dirname "$0")"
./tools/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j2
ctest --preset default
