#!/usr/bin/env bash
# Checks an installed Coilix tree, wherever it was unpacked: every file in its
# place, the desktop entry and the AppStream metainfo valid, the manual page
# free of warnings, and the installed program showing the title headless.
# usage: tests/install/check_installed.sh ROOT PREFIX [BINDIR]
#   ROOT: the DESTDIR or the unpacked package; PREFIX: the prefix inside it
#   (/usr); BINDIR: the program's folder in the prefix, bin unless given
set -euo pipefail
root=${1:?usage: check_installed.sh ROOT PREFIX}
prefix=${2:?usage: check_installed.sh ROOT PREFIX}
bindir=${3:-bin}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
app_id=io.github.coilix.Coilix
tree=$root$prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

expected=(
    "$bindir/coilix"
    "share/applications/$app_id.desktop"
    "share/metainfo/$app_id.metainfo.xml"
    share/man/man6/coilix.6.gz
    share/doc/coilix/README.md
    share/doc/coilix/LICENSE
)
for size in 16 24 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
done
for file in "${expected[@]}"; do
    [[ -f "$tree/$file" ]] || fail "$prefix/$file is missing"
done
coilix=$tree/$bindir/coilix
[[ -x "$coilix" ]] || fail "$prefix/$bindir/coilix is not executable"

# Each icon is a PNG of the size its folder names.
for size in 16 24 32 48 64 128 256; do
    icon=$tree/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ -f "$icon" ]] || continue
    shape=$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')
    want=" $size $size"
    [[ "$shape" == "$want" ]] || fail "$icon is not $size x $size (IHDR:$shape)"
done

# The desktop entry starts the installed program with the per-user scores,
# names the icon that is installed, and passes the validator.
desktop=$tree/share/applications/$app_id.desktop
if [[ -f "$desktop" ]]; then
    if ! output=$(desktop-file-validate "$desktop" 2>&1) || [[ -n "$output" ]]; then
        fail "desktop-file-validate: $output"
    fi
    grep -qx 'Exec=coilix --user-data' "$desktop" || fail "the desktop entry's Exec line"
    grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry's Icon line"
    grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the desktop entry's categories"
    grep -q '^Comment\[de\]=' "$desktop" || fail "no German comment"
    grep -q '^Comment\[fr\]=' "$desktop" || fail "no French comment"
fi

metainfo=$tree/share/metainfo/$app_id.metainfo.xml
if [[ -f "$metainfo" ]]; then
    appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 ||
        fail "appstreamcli validate: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch the desktop entry"
fi

# The manual page renders without a warning and documents every option the
# program's own --help lists.
page=$tree/share/man/man6/coilix.6.gz
if [[ -f "$page" ]]; then
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man failed"
    [[ -z "$warnings" ]] || fail "the manual page has warnings: $warnings"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for option in $("$coilix" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -q -- "$option" <<<"$text" || fail "the manual page does not document $option"
    done
    for section in 'EXIT STATUS' FILES KEYS OPTIONS; do
        grep -q "^$section" <<<"$text" || fail "the manual page has no $section section"
    done
fi

# The installed program runs headless and shows the title, pixel for pixel.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if (cd "$work" && "$coilix" --headless --epoch 0 --shot 50:title.png) 2>"$work/err"; then
    cmp -s "$work/title.png" "$source_dir/tests/golden/title.png" ||
        fail "the installed program's title differs from tests/golden/title.png"
    [[ ! -e "$work/clx.dat" ]] || fail "showing the title wrote clx.dat"
else
    fail "the installed program did not run headless: $(cat "$work/err")"
fi

# Asked for a window where there is no display, the installed program gets as
# far as SDL's own answer: the window module was found and loaded.
window_error=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR \
    SDL_VIDEODRIVER=none "$coilix" 2>&1 >/dev/null) && fail "a window opened without a display"
case "$window_error" in
*"this build has no window"* | *"cannot open a window: no display found"*) ;;
*) fail "the installed program did not reach SDL: $window_error" ;;
esac
# The window module and the network module lie in the private library
# folder, and the program itself needs neither SDL nor the network's
# libraries: a headless run loads none of them.
needed=$(readelf -d "$coilix")
modules=$(find "$tree/lib" -path '*/coilix/coilix-window.so' 2>/dev/null) || true
if [[ -n "$modules" ]]; then
    [[ $(wc -l <<<"$modules") -eq 1 ]] || fail "more than one window module: $modules"
    [[ ! -x "$modules" ]] || fail "$modules is executable"
    if grep -q 'NEEDED.*libSDL2' <<<"$needed"; then
        fail "the program needs SDL, though the window module has it"
    fi
fi
net_modules=$(find "$tree/lib" -path '*/coilix/coilix-net.so' 2>/dev/null) || true
if [[ -n "$net_modules" ]]; then
    [[ $(wc -l <<<"$net_modules") -eq 1 ]] || fail "more than one network module: $net_modules"
    [[ ! -x "$net_modules" ]] || fail "$net_modules is executable"
    if grep -Eq 'NEEDED.*(httplib|libssl|libcrypto|brotli)' <<<"$needed"; then
        fail "the program needs the network's libraries, though the network module has them"
    fi
    grep -q 'NEEDED.*httplib' < <(readelf -d "$net_modules") ||
        fail "$net_modules does not need the HTTP library"
    # Found and loaded by the installed program: an address where nothing
    # listens gets as far as the connection.
    net_error=$(cd "$work" && "$coilix" --ranked http://127.0.0.1:9/ 2>&1 >/dev/null) &&
        fail "a ranked run started without a service"
    [[ "$net_error" == "coilix: cannot reach the scores service at http://127.0.0.1:9: "* ]] ||
        fail "the installed program did not reach the network module: $net_error"
fi

if ((failures > 0)); then
    echo "$failures check(s) of $root failed" >&2
    exit 1
fi
echo "installed tree in $root$prefix: all checks pass"
