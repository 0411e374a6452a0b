#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the core, kurvato-cli.exe and the core tests for 64-bit Windows on Debian 12 and runs
# the tests under wine64:
#   1. installs MinGW-w64 (POSIX threads) and wine64,
#   2. fetches Debian's source packages of the libraries (a deb-src line for the suite is added
#      when apt has none) and cross-builds them as static libraries into build/mingw-deps/prefix,
#   3. configures the "mingw" preset, builds, and runs CTest with wine64 as the emulator.
# The libraries are built once; remove build/mingw-deps to build them again. The exit status is
# the tests' verdict.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/mingw-deps
PREFIX=$DEPS/prefix
TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
SUITE=bookworm

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# --- 1. the cross compiler and wine -------------------------------------------------------------
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64
  dpkg-dev cmake ninja-build pkgconf python3 zip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "test-windows: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- 2. the libraries from Debian's sources ------------------------------------------------------
# Each source package and what it gives: the libraries the core links, the command line's option
# parser, the test framework, the JSON library of the inspection tests.
SOURCES=(zlib expat libzip libdeflate utf8proc cli11 nlohmann-json3 googletest)

ensure_deb_src() {
  if apt-get source --print-uris -qq zlib > /dev/null 2>&1; then return; fi
  echo "test-windows: adding a deb-src line for $SUITE"
  $SUDO tee /etc/apt/sources.list.d/kurvato-deb-src.sources > /dev/null << EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $SUITE
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
}

# The unpacked source folder of package $1 below $DEPS/src.
source_dir() {
  local dsc
  dsc=$(ls "$DEPS"/src/"$1"_*.dsc 2> /dev/null | head -1)
  [ -n "$dsc" ] || return 1
  local version
  version=$(sed -n 's/^Version: \(.*:\)\{0,1\}\([^-]*\).*/\2/p' "$dsc" | head -1)
  echo "$DEPS/src/$1-$version"
}

cross_cmake() {  # source folder, build folder, options...
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DKVT_MINGW_PREFIX="$PREFIX" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" > "$build.log" 2>&1 \
    || { tail -40 "$build.log"; return 1; }
}

build_libraries() {
  mkdir -p "$DEPS/src" "$PREFIX"
  ensure_deb_src
  (cd "$DEPS/src" && for s in "${SOURCES[@]}"; do
    source_dir "$s" > /dev/null || apt-get source -qq "$s" >> "$DEPS/fetch.log" 2>&1 \
      || { tail -20 "$DEPS/fetch.log"; exit 1; }
  done)
  local src b

  # zlib: Debian's source has no win32/ folder, so only the static library target builds.
  src=$(source_dir zlib); b=$DEPS/build-zlib
  cross_cmake "$src" "$b"
  cmake --build "$b" --target zlibstatic > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }
  install -d "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  install -m 644 "$src/zlib.h" "$b/zconf.h" "$PREFIX/include/"
  install -m 644 "$b/libzlibstatic.a" "$PREFIX/lib/libz.a"
  cat > "$PREFIX/lib/pkgconfig/zlib.pc" << EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF

  # expat: Debian's patches test "#if XML_DTD == 1" and "#if XML_GE == 1"; the configuration
  # header CMake writes defines them empty, so they are given their value.
  src=$(source_dir expat); b=$DEPS/build-expat
  [ -f "$src/CMakeLists.txt" ] || src=$src/expat
  sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine01 XML_DTD/; s/^#cmakedefine XML_GE$/#cmakedefine01 XML_GE/' \
    "$src/expat_config.h.cmake"
  cross_cmake "$src" "$b" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
  cmake --build "$b" --target install > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }

  # libdeflate (built by its Makefile): its static library for MinGW is libdeflatestatic.lib.
  src=$(source_dir libdeflate)
  make -C "$src" -j2 CC=x86_64-w64-mingw32-gcc-posix AR=x86_64-w64-mingw32-ar \
    libdeflatestatic.lib > "$DEPS/build-libdeflate.log" 2>&1 \
    || { tail -40 "$DEPS/build-libdeflate.log"; return 1; }
  install -m 644 "$src/libdeflate.h" "$PREFIX/include/"
  install -m 644 "$src/libdeflatestatic.lib" "$PREFIX/lib/libdeflate.a"
  cat > "$PREFIX/lib/pkgconfig/libdeflate.pc" << EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: 1.14
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
EOF

  # libzip: zlib only (no other compression, no encryption), no tools.
  src=$(source_dir libzip); b=$DEPS/build-libzip
  cross_cmake "$src" "$b" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
    -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DZLIB_INCLUDE_DIR="$PREFIX/include"
  cmake --build "$b" --target install > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }

  # utf8proc (Unicode normalisation and case folding of curve-file names), static: its header
  # declares the functions for a DLL unless UTF8PROC_STATIC is defined.
  src=$(source_dir utf8proc); b=$DEPS/build-utf8proc
  cross_cmake "$src" "$b" -DUTF8PROC_ENABLE_TESTING=OFF
  cmake --build "$b" --target utf8proc > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }
  install -m 644 "$src/utf8proc.h" "$PREFIX/include/"
  install -m 644 "$(find "$b" -name 'libutf8proc*.a' | head -1)" "$PREFIX/lib/libutf8proc.a"
  cat > "$PREFIX/lib/pkgconfig/libutf8proc.pc" << EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: libutf8proc
Description: UTF-8 processing library
Version: 2
Cflags: -I\${includedir} -DUTF8PROC_STATIC
Libs: -L\${libdir} -lutf8proc
EOF

  # The header-only libraries and the test framework.
  src=$(source_dir cli11); b=$DEPS/build-cli11
  cross_cmake "$src" "$b" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF \
    -DCLI11_SINGLE_FILE=OFF -DCLI11_PRECOMPILED=OFF
  cmake --build "$b" --target install > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }
  src=$(source_dir nlohmann-json3); b=$DEPS/build-json
  cross_cmake "$src" "$b" -DJSON_BuildTests=OFF -DJSON_Install=ON
  cmake --build "$b" --target install > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }
  src=$(source_dir googletest); b=$DEPS/build-googletest
  cross_cmake "$src" "$b" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=ON
  cmake --build "$b" --target install > "$b.build.log" 2>&1 || { tail -40 "$b.build.log"; return 1; }
  touch "$PREFIX/.complete"
}

start=$(date +%s)
if [ ! -f "$PREFIX/.complete" ]; then
  echo "test-windows: building the libraries from Debian's sources into build/mingw-deps/prefix"
  build_libraries
fi
echo "test-windows: libraries ready after $(($(date +%s) - start)) s"

# --- 3. the program and its tests -----------------------------------------------------------------
export WINEDEBUG=-all WINEPREFIX=$ROOT/build/mingw-wine
WINE=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
# One wine server and its services for every test program instead of one per start, started
# here apart from the build's output (the build runs the test programs to list their tests, and
# services started then would hold its output open); ended at the end.
"$WINESERVER" -p < /dev/null > /dev/null 2>&1 || true  # 2: one runs already
"$WINE" wineboot --init < /dev/null > /dev/null 2>&1 || true
trap '"$WINESERVER" -k 2> /dev/null || true' EXIT
cmake --preset mingw > /dev/null
cmake --build --preset mingw -j2
echo "test-windows: built after $(($(date +%s) - start)) s"
status=0
ctest --preset mingw || status=1

# --- 4. the same curve files as on Linux -----------------------------------------------------------
# Every real export and every end-to-end fixture, and one under a name with non-ASCII letters,
# converted by both programs: the curve files must be the same bytes.
LINUX_CLI=$ROOT/build/default/src/cli/kurvato-cli
if [ -x "$LINUX_CLI" ]; then
  SAMPLES=$ROOT/build/mingw/parity-inputs
  rm -rf "$SAMPLES" && mkdir -p "$SAMPLES"
  cp tests/data/cli/indent.txt "$SAMPLES/Prüfung µm.txt"
  cp tests/data/cli/indent_single.xlsx "$SAMPLES/Härte Ø.xlsx"
  listed=()
  if [ -f ../shared/realdata-check/expected.json ]; then
    listed=(--listed ../shared/realdata-check/expected.json ../shared/realdata)
  fi
  echo "test-windows: tested after $(($(date +%s) - start)) s; comparing with Linux"
  python3 tools/windows-parity.py "$LINUX_CLI" build/mingw/src/cli/kurvato-cli.exe "${listed[@]}" \
    tests/data/cli/*.txt tests/data/cli/*.xlsx tests/data/cli/*.qvf "$SAMPLES"/* || status=1
else
  echo "test-windows: skipped the comparison with Linux: no $LINUX_CLI (run ./test.sh first)"
fi
exit $status
