#!/usr/bin/env bash
# Checks the Debian package: its control fields, the unpacked tree (the same
# checks as for `cmake --install`, the unpacked program run headless), and
# lintian, which must report no errors; its warnings are printed.
# usage: tests/install/check_deb.sh PACKAGE.deb
set -euo pipefail
deb=${1:?usage: check_deb.sh PACKAGE.deb}
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

[[ "$(dpkg-deb -f "$deb" Package)" == coilix ]] || fail "the package is not named coilix"
[[ "$(dpkg-deb -f "$deb" Section)" == games ]] || fail "the package's section is not games"
# The libraries come from dpkg-shlibdeps, with versions.
depends=$(dpkg-deb -f "$deb" Depends)
[[ "$depends" == *"libsdl2-2.0-0 (>="* ]] || fail "Depends lacks SDL2: $depends"
[[ "$depends" == *"libc6 (>="* ]] || fail "Depends lacks libc6: $depends"
[[ "$depends" != *libpng* ]] || fail "libpng is needed only to build: $depends"
# The network module's libraries come from dpkg-shlibdeps too.
[[ "$depends" == *"libcpp-httplib"* ]] || fail "Depends lacks the HTTP library: $depends"
[[ -n "$(dpkg-deb -f "$deb" Description | sed -n 2p)" ]] || fail "no long description"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$(dirname "$0")/check_installed.sh" "$root" /usr games || fail "the unpacked tree"

# Only the tags: lintian also says what it thinks of running as root.
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EWIPX]: ') || true
if grep -q '^E: ' <<<"$report"; then
    fail "lintian reports errors:"$'\n'"$report"
elif [[ -n "$report" ]]; then
    echo "lintian: $report"
fi

if ((failures > 0)); then
    exit 1
fi
echo "$deb: all checks pass"
