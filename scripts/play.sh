#!/usr/bin/env bash
# Builds Coilix and starts it; any arguments go to the game (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCOILIX_TESTS=OFF >/dev/null
ninja -C build/release coilix
exec build/release/coilix "$@"
