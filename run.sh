#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the desktop program and starts it from the repository root
# (where release.md lies and kvt.ini is kept).
set -euo pipefail
cd "$(dirname "$0")"

./tools/deps.sh
cmake --preset default -DKVT_BUILD_GUI=ON
cmake --build --preset default -j2 --target kurvato

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo >&2
  echo "run.sh: Kurvato is built, but there is no graphical display to show it on" >&2
  echo "(DISPLAY and WAYLAND_DISPLAY are both empty). Start ./run.sh from a desktop session" >&2
  echo "or over 'ssh -X'; to look at it without a desktop, use tools/screenshots.sh." >&2
  exit 1
fi

exec ./build/default/src/app/kurvato "$@"
