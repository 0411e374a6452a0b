#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes build/kurvato-cli-<version>-win64.zip from the mingw build (tools/test-windows.sh makes
# it): the stripped program, the shipped profiles beside it, the manual, the release notes and
# the licence texts of Kurvato and of every library linked into the program. One folder that a
# user unpacks and runs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build/mingw
DEPS=$ROOT/build/mingw-deps
EXE=$BUILD/src/cli/kurvato-cli.exe
[ -f "$EXE" ] || { echo "package-windows: no $EXE; run tools/test-windows.sh first" >&2; exit 1; }
VERSION=$(sed -n 's/^project(Kurvato VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
NAME=kurvato-cli-$VERSION-win64
STAGE=$ROOT/build/package-windows/$NAME
rm -rf "$ROOT/build/package-windows"
mkdir -p "$STAGE/profiles" "$STAGE/licenses"

x86_64-w64-mingw32-strip -o "$STAGE/kurvato-cli.exe" "$EXE"
cp data/profiles/*.ini "$STAGE/profiles/"
cp docs/manual.md release.md "$STAGE/"
if [ -f docs/cli.md ]; then cp docs/cli.md "$STAGE/"; fi
cp LICENSE "$STAGE/licenses/Kurvato-GPL-3.0.txt"

# The licence of each library in the program, from its Debian source package.
licence() {  # package, file inside its source folder, name in the zip
  local dir
  dir=$(ls -d "$DEPS"/src/"$1"-*/ 2> /dev/null | head -1)
  if [ -n "$dir" ] && [ -f "$dir/$2" ]; then
    cp "$dir/$2" "$STAGE/licenses/$3"
  else
    echo "package-windows: no licence text $1/$2" >&2
    exit 1
  fi
}
licence zlib debian/copyright zlib.txt
licence expat expat/COPYING expat.txt
licence libzip LICENSE libzip.txt
licence libdeflate COPYING libdeflate.txt
licence cli11 LICENSE CLI11.txt
# The runtimes that the compiler links in: GCC's (GPL with the runtime library exception) and
# MinGW-w64's (winpthreads and the C runtime start-up).
for f in /usr/share/doc/gcc-mingw-w64-base/copyright /usr/share/doc/mingw-w64-common/copyright; do
  [ -f "$f" ] && cp "$f" "$STAGE/licenses/$(basename "$(dirname "$f")").txt"
done
# Text files with Windows line ends, as Notepad shows them.
for f in "$STAGE"/*.md "$STAGE"/licenses/*.txt; do sed -i 's/\r*$/\r/' "$f"; done

ZIP=$ROOT/build/$NAME.zip
rm -f "$ZIP"
(cd "$ROOT/build/package-windows" && find "$NAME" -exec touch -d '1980-01-02 00:00:00 UTC' {} + &&
  find "$NAME" -type f | LC_ALL=C sort | zip -q -X -9 "$ZIP" -@)
echo "package-windows: $(realpath --relative-to="$ROOT" "$ZIP") ($(du -k "$ZIP" | cut -f1) KiB)"
