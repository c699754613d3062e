#!/usr/bin/env bash
# `cmake --install` of a build into a scratch DESTDIR, then the checks of the
# installed tree. Exit status 77 (a skip for CTest) when a checking tool is
# not installed; scripts/install-deps.sh test installs them all.
# usage: tests/install/check_cmake_install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check_cmake_install.sh BUILD_DIR}
for tool in desktop-file-validate appstreamcli man; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed" >&2
        exit 77
    fi
done
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null
"$(dirname "$0")/check_installed.sh" "$destdir" /usr
