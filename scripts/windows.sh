#!/usr/bin/env bash
# Builds the portable Windows version on this Debian machine, with MinGW-w64:
#   dist/coilix.exe                           the game, one file
#   dist/coilix-<version>-windows-x86_64.zip  the game, README and licence
# SDL2 for Windows is built from Debian's own source package, once; it is
# kept in build/windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
scripts/install-deps.sh windows

build=build/windows
mkdir -p "$build"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
# No path of this machine in the files: the same sources give the same bytes
# wherever they are built.
map_flags="-ffile-prefix-map=$root=."

# SDL2's source, from the Debian suites this machine already uses, through
# a sources list of our own: the system's apt sources stay as they are.
fetch_source() {
    local package=$1 into=$2
    local apt_dir="$root/$build/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/source"
    local list
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f "$list" ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
    done >"$apt_dir/sources.list"
    for list in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$list" ]] && sed 's/^Types:.*/Types: deb-src/' "$list" >"$apt_dir/parts/${list##*/}"
    done
    local apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
        -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)
    apt-get -qq "${apt_options[@]}" update
    (cd "$apt_dir/source" && apt-get -qq "${apt_options[@]}" --download-only source "$package")
    rm -rf "$into"
    # apt checked the files against the signed index; no keyring needed here.
    dpkg-source --no-check -x "$apt_dir/source/${package}"_*.dsc "$into" >/dev/null
    # dpkg-source leaves a copy of the upstream archive beside what it unpacked.
    rm -rf "$apt_dir" "$(dirname "$into")/${package}"_*.orig.tar.*
}

sdl_prefix="$root/$build/sdl2"
if [[ ! -f "$sdl_prefix/lib/libSDL2.a" ]]; then
    echo "Building SDL2 for Windows from Debian's source (once)"
    fetch_source libsdl2 "$root/$build/sdl2-src"
    rm -rf "$build/sdl2-build"
    cmake -S "$build/sdl2-src" -B "$build/sdl2-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_FLAGS="$map_flags" -DCMAKE_INSTALL_PREFIX="$sdl_prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
    ninja -C "$build/sdl2-build" install >/dev/null
    rm -rf "$build/sdl2-src" "$build/sdl2-build"
fi

# The pictures and the icon are turned into code and an .ico by tools that
# run on this machine.
cmake -S . -B "$build/host" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCOILIX_TESTS=OFF -DCOILIX_WINDOW=OFF >/dev/null
ninja -C "$build/host" png2image png2ico >/dev/null

# Warnings are errors, as in CI.
cmake -S . -B "$build/game" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCOILIX_TESTS=OFF -DCOILIX_WERROR=ON \
    -DCMAKE_C_FLAGS="$map_flags" -DCMAKE_CXX_FLAGS="$map_flags" \
    -DCOILIX_HOST_PNG2IMAGE="$root/$build/host/png2image" \
    -DCOILIX_HOST_PNG2ICO="$root/$build/host/png2ico" \
    -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2" >/dev/null
ninja -C "$build/game" coilix

version=$(sed -n 's/^project(coilix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
mkdir -p dist
cp "$build/game/coilix.exe" dist/coilix.exe

# The archive: one folder with the game, the README and the licence, every
# file dated at the last commit, so that the same sources give the same zip.
stage="$build/zip/coilix-$version"
rm -rf "$build/zip"
mkdir -p "$stage"
cp dist/coilix.exe "$stage/coilix.exe"
cp README.md "$stage/README.md"
cp LICENSE "$stage/LICENSE.txt"
epoch=$(git log -1 --format=%ct 2>/dev/null || echo 315532800)
find "$build/zip" -exec touch -d "@$epoch" {} +
zip_file="dist/coilix-$version-windows-x86_64.zip"
rm -f "$zip_file"
(cd "$build/zip" && TZ=UTC zip -q -X "$root/$zip_file" "coilix-$version/" \
    "coilix-$version/coilix.exe" "coilix-$version/README.md" "coilix-$version/LICENSE.txt")
ls -l dist/coilix.exe "$zip_file"
