#!/usr/bin/env bash
# Builds the browser version into build/web/ and serves it on
# http://127.0.0.1:8000 (Ctrl+C stops the server).
#   scripts/web.sh           build, then serve
#   scripts/web.sh --build   only build
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
case "${1:-}" in
    "") ;;
    --build) serve=0 ;;
    *)
        echo "usage: scripts/web.sh [--build]" >&2
        exit 2
        ;;
esac

scripts/install-deps.sh web

# The pictures are turned into code by a tool that runs on this machine.
cmake -S . -B build/web-host -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCOILIX_TESTS=OFF -DCOILIX_WINDOW=OFF >/dev/null
ninja -C build/web-host png2image >/dev/null

# Emscripten's tools load Debian's JavaScript packages (acorn); a Node.js that
# is not Debian's own does not look for them there by itself.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
# The page reads no settings file, and pkg-config would offer this machine's
# own libraries to the browser's build.
emcmake cmake -S . -B build/web-wasm -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCOILIX_TESTS=OFF -DCOILIX_WINDOW=OFF \
    -DCOILIX_HOST_PNG2IMAGE="$PWD/build/web-host/png2image" >/dev/null
ninja -C build/web-wasm coilix_web coilix_page coilix_speaker

# The page holds its style sheet and the host script; the rest are files.
rm -rf build/web
mkdir -p build/web
cp build/web-wasm/index.html build/web-wasm/coilix.js build/web-wasm/coilix.wasm \
    build/web-wasm/speaker.wasm build/web/
cp web/speaker-worklet.js build/web/
mkdir -p build/web/icons
cp assets/icons/*.png build/web/icons/
echo "The page is in build/web/"

if ((serve)); then
    echo "Play at http://127.0.0.1:8000/ (Ctrl+C to stop)"
    cd build/web
    exec python3 -m http.server 8000 --bind 127.0.0.1
fi
