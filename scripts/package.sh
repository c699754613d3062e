#!/usr/bin/env bash
# Builds the Debian package of Coilix: build/package/coilix_<version>_<arch>.deb.
# Install it with: sudo apt install ./build/package/coilix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh package

# Debian's own compiler and linker flags, hardening included, as every
# package built by Debian gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (fortify) go with the compiler's.
export CFLAGS="$CPPFLAGS $CFLAGS" CXXFLAGS="$CPPFLAGS $CXXFLAGS"

build=build/package
# Debian keeps games' programs in /usr/games.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_INSTALL_BINDIR=games -DCOILIX_TESTS=OFF -DCOILIX_DEBIAN_DOCS=ON >/dev/null
ninja -C "$build"
rm -f "$build"/coilix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/coilix_*.deb
