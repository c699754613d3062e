#!/usr/bin/env bash
# Builds and runs every test: GCC with AddressSanitizer and
# UndefinedBehaviorSanitizer, then Clang with the fuzz targets, each run for a
# short while (warnings as errors in both); GCC's Release, as packagers build
# it, is only built. Then the Debian package, the browser version and the
# Windows version.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test

jobs=$(nproc)

cmake -S . -B build/gcc-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ \
    -DCOILIX_SANITIZE=ON -DCOILIX_WERROR=ON >/dev/null
ninja -C build/gcc-sanitize
ctest --test-dir build/gcc-sanitize --output-on-failure -j "$jobs"

# What a packager builds: GCC at -O3, where its warnings differ from -O0's.
cmake -S . -B build/gcc-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCOILIX_WERROR=ON >/dev/null
ninja -C build/gcc-release

cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCOILIX_WERROR=ON -DCOILIX_FUZZ=ON >/dev/null
ninja -C build/clang
ctest --test-dir build/clang --output-on-failure -j "$jobs"

# The Debian package as a player gets it: built, unpacked and run, and lintian.
scripts/package.sh >/dev/null
tests/install/check_deb.sh build/package/coilix_*.deb

# The browser version in headless Chromium, against the native headless
# runner's screens and tone log.
scripts/web.sh --build
(cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
node tests/web/run-tests.js --page build/web --coilix build/clang/coilix
# Ranked play in the page, end to end: PostgreSQL, the scores service and
# nginx (services/scores/deploy/nginx.conf) on 127.0.0.1, the page played
# through nginx in headless Chromium.
node tests/web/ranked-test.js --page build/web --coilix build/clang/coilix \
    --scores build/clang/services/scores/coilix-scores --work-dir build/ranked-page-test

# The portable Windows version, cross-built, run under Wine against the Linux
# build; then built once more, to show that the same sources give the same exe.
scripts/windows.sh
tests/windows/check_wine.sh dist/coilix.exe build/clang/coilix dist/coilix-*-windows-x86_64.zip
tests/windows/check_wine_window.sh dist/coilix.exe build/clang/coilix
cp dist/coilix.exe build/windows/first-build.exe
rm -rf build/windows/game
CCACHE_DISABLE=1 scripts/windows.sh >/dev/null
cmp build/windows/first-build.exe dist/coilix.exe
echo "coilix.exe: the same bytes from a second build"
