#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing, with
# "package", building the .deb, with "windows", the Windows build, with
# "scores", running the world high-score service) needs.
# Skips apt entirely when everything is already there.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libpng-dev zlib1g-dev libsimpleini-dev)
# coilix-scores, the world high-score service, built beside the game.
packages+=(libpq-dev libcpp-httplib-dev nlohmann-json3-dev)
if [[ "${1:-}" == "test" ]]; then
    packages+=(googletest libgtest-dev clang libclang-rt-dev xvfb xdotool imagemagick openbox x11-utils x11-apps)
    packages+=(python3)  # the include-direction check
    packages+=(strace)  # kills a save halfway, at its own system calls
    # the installed tree and the .deb: validators, the manual page, lintian
    packages+=(desktop-file-utils appstream man-db lintian)
fi
# The service's database (a private cluster under build/, made by the
# service's test and by scripts/scores.sh), its client for the test, a load
# generator for its bench, and nginx in front of it (the page's ranked test).
if [[ "${1:-}" == "test" || "${1:-}" == "scores" ]]; then
    packages+=(postgresql postgresql-client wrk python3 nginx)
fi
if [[ "${1:-}" == "test" || "${1:-}" == "package" ]]; then
    packages+=(dpkg-dev)  # dpkg-shlibdeps and dpkg-buildflags for the .deb
fi
# The Windows build: the cross compiler, zlib for it, SDL2's source (dpkg-source unpacks
# it), zip for the portable archive, and Wine to run the tests.
if [[ "${1:-}" == "windows" ]]; then
    packages+=(g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev zip unzip wine wine64)
fi
# The browser version: the compiler, and for its tests a browser and Node.
if [[ "${1:-}" == "test" || "${1:-}" == "web" ]]; then
    packages+=(emscripten python3)
fi
if [[ "${1:-}" == "test" ]]; then
    packages+=(chromium)
    # Node.js may come from elsewhere with its own npm (Debian's npm then
    # conflicts with it): only a machine without one gets Debian's.
    if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
        packages+=(nodejs npm)
    fi
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
