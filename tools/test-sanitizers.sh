#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core, the command line and their tests under a sanitizer and runs those tests:
#   tools/test-sanitizers.sh asan   AddressSanitizer + UndefinedBehaviorSanitizer
#   tools/test-sanitizers.sh tsan   ThreadSanitizer
# A second argument keeps only the tests whose names match that ctest regular expression.
# The desktop program, its tests and the benchmarks are left out.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:?usage: tools/test-sanitizers.sh asan|tsan [TEST-REGEX]}
cmake --preset "$preset" -DKVT_BUILD_GUI=OFF -DKVT_BUILD_BENCH=OFF >/dev/null
cmake --build --preset "$preset" -j2
ctest --preset "$preset" ${2:+-R "$2"}
