#!/usr/bin/env bash
# Checks the Windows build under Wine against the Linux build: the same key
# scripts run headless by both must give byte for byte the same screens, tone
# logs, exit statuses, messages and clx.dat. Then what the exe is made of:
# only Windows' own libraries, the windowed subsystem, no time stamp, the icon;
# and what the zip holds.
# usage: tests/windows/check_wine.sh COILIX.EXE LINUX_COILIX ZIP
set -euo pipefail
exe=$(realpath "${1:?usage: check_wine.sh COILIX.EXE LINUX_COILIX ZIP}")
linux=$(realpath "${2:?usage: check_wine.sh COILIX.EXE LINUX_COILIX ZIP}")
zip_file=$(realpath "${3:?usage: check_wine.sh COILIX.EXE LINUX_COILIX ZIP}")
here=$(cd "$(dirname "$0")" && pwd)
scripts="$here/../web/scripts"
source "$here/wine_env.sh"
# Both builds in the same language, so that Wine hands arguments over as UTF-8.
export LC_ALL=C.UTF-8 TZ=UTC

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'stop_wine; rm -rf "$work"' EXIT
start_wine

# A header field of a key script ("# shots: 1000,3000"), or the default.
header() {
    local value
    value=$(sed -n "s/^# $2: //p" "$1")
    echo "${value:-$3}"
}

# Runs one build in its own folder: run_in SIDE FOLDER ARGUMENT...; what it
# wrote to its streams and its status go beside the folder.
run_in() {
    local side=$1 dir=$2
    shift 2
    local status=0
    if [[ "$side" == linux ]]; then
        (cd "$dir" && "$linux" "$@" >"$dir.stdout" 2>"$dir.stderr") || status=$?
    else
        (cd "$dir" && wine "$exe" "$@" >"$dir.stdout" 2>"$dir.stderr") || status=$?
    fi
    echo "$status" >"$dir.status"
}

# Both builds, each in a copy of the same folder: same NAME [FIXTURE_DIR] -- ARGUMENT...
same() {
    local name=$1
    shift
    local fixture=""
    if [[ "$1" != -- ]]; then
        fixture=$1
        shift
    fi
    shift
    local side
    for side in linux windows; do
        local dir="$work/$name/$side"
        if [[ ! -d "$dir" ]]; then
            mkdir -p "$dir"
            [[ -n "$fixture" ]] && cp -a "$fixture/." "$dir/"
        fi
        run_in "$side" "$dir" "$@"
    done
    compare "$name"
}

compare() {
    local name=$1 kind
    local a="$work/$name/linux" b="$work/$name/windows"
    for kind in status stdout stderr; do
        cmp -s "$a.$kind" "$b.$kind" ||
            fail "$name: the $kind differs: Linux $(head -c 300 "$a.$kind"), Wine $(head -c 300 "$b.$kind")"
    done
    local differences
    if ! differences=$(diff -r "$a" "$b" 2>&1); then
        fail "$name: the files differ:"$'\n'"$differences"
    fi
}

# A run that did what it was for: status 0 under Wine and its files written
# (the comparison alone would pass two runs that both did nothing).
produced() {
    local name=$1 file
    shift
    [[ "$(cat "$work/$name/windows.status")" == 0 ]] ||
        fail "$name: status $(cat "$work/$name/windows.status") under Wine"
    for file; do
        [[ -s "$work/$name/windows/$file" ]] || fail "$name: no $file under Wine"
    done
}

# A key script as the web tests replay it: every shot it names, the screen at
# the end, the tone log.
script_args() {
    local keys=$1 args=(--headless --script keys.txt --tones tones.txt --end-shot end.png)
    local ms
    for ms in $(header "$keys" shots "" | tr ',' ' '); do
        args+=(--shot "$ms:shot-$ms.raw")
    done
    args+=(--epoch "$(header "$keys" epoch 0)" --max-ms "$(header "$keys" max-ms 3600000)")
    echo "${args[@]}"
}

# A folder with the key script (and clx.dat, if given) in it.
fixture() {
    local into=$1 keys=$2 table=${3:-}
    mkdir -p "$into"
    rm -f "$into/clx.dat"
    cp "$scripts/$keys" "$into/keys.txt"
    [[ -n "$table" ]] && cp "$table" "$into/clx.dat"
    echo "$into"
}

# A table as clx.dat holds it: on level 1, Ann with 26 (stored as the byte
# 0x1A, the end of a file read in text mode) and Bob after her.
table26="$work/table26.dat"
python3 - "$table26" <<'EOF'
import struct, sys
table = bytearray(1300)
for place, (name, score) in enumerate([(b"Ann", 26), (b"Bob", 5)]):
    entry = bytes([20, len(name)]) + name.ljust(20, b"\0") + struct.pack("<i", score)
    table[place * 26:place * 26 + 26] = entry
open(sys.argv[1], "wb").write(table)
EOF

# The golden key scripts.
for keys in title_and_menus.keys round.keys high_scores.keys; do
    # shellcheck disable=SC2046
    same "${keys%.keys}" "$(fixture "$work/fixtures/$keys" "$keys")" -- \
        $(script_args "$scripts/$keys")
    produced "${keys%.keys}" end.png
done
produced round tones.txt shot-30000.raw

# Two victories in a row: the second save replaces the file the first made.
victory_args=$(script_args "$scripts/victory.keys")
victory=$(fixture "$work/fixtures/victory" victory.keys)
# shellcheck disable=SC2086
same victory_twice "$victory" -- $victory_args
# shellcheck disable=SC2086
same victory_twice -- $victory_args
produced victory_twice clx.dat shot-640000.raw

# A table with a score of 26 is read whole, shown, and written back whole.
table_dir=$(fixture "$work/fixtures/table26" high_scores.keys "$table26")
# shellcheck disable=SC2046
same table26 "$table_dir" -- $(script_args "$scripts/high_scores.keys")
cp "$scripts/victory.keys" "$table_dir/victory.txt"
# shellcheck disable=SC2086
same table26_victory "$table_dir" -- ${victory_args/keys.txt/victory.txt}
cmp -s "$work/table26_victory/windows/clx.dat" "$table26" &&
    fail "table26_victory: the victory was not saved"

# A read-only clx.dat is left as it is, and said so.
readonly_dir=$(fixture "$work/fixtures/readonly" victory.keys "$table26")
chmod a-w "$readonly_dir/clx.dat"
# shellcheck disable=SC2086
same readonly "$readonly_dir" -- $victory_args
cmp -s "$work/readonly/windows/clx.dat" "$table26" || fail "readonly: clx.dat was written"
grep -q "read-only" "$work/readonly/windows.stderr" || fail "readonly: nothing said about it"

# A folder with letters outside every Windows code page but Unicode.
# shellcheck disable=SC2086
same unicode_folder "$victory" -- $victory_args --data-dir "змея/очки"
[[ -s "$work/unicode_folder/windows/змея/очки/clx.dat" ]] ||
    fail "unicode_folder: clx.dat is not in змея/очки"

# What an interrupted save left beside clx.dat is cleared at the next start;
# a name that only looks alike stays.
leftover_dir=$(fixture "$work/fixtures/leftover" high_scores.keys "$table26")
printf 'half a save' >"$leftover_dir/clx.dat.coilix-save-Ab12Cd"
printf 'the player'"'"'s' >"$leftover_dir/clx.dat.coilix-save-mine"
# shellcheck disable=SC2046
same leftover "$leftover_dir" -- $(script_args "$scripts/high_scores.keys")
[[ ! -e "$work/leftover/windows/clx.dat.coilix-save-Ab12Cd" ]] || fail "leftover: not removed"
[[ -e "$work/leftover/windows/clx.dat.coilix-save-mine" ]] || fail "leftover: the player's file went"

# The command line: the same text on the console (LF line ends) and status.
same version -- --version
grep -qx "coilix [0-9.]*" "$work/version/windows.stdout" || fail "--version printed nothing"
same print_config -- --print-config
run_in windows "$(mkdir -p "$work/bad" && echo "$work/bad")" --no-such-option
[[ "$(cat "$work/bad.status")" == 2 ]] || fail "a bad option did not end with status 2"
grep -q "unknown option --no-such-option" "$work/bad.stderr" || fail "a bad option was not named"

# The settings file: each kind of line read by the same rules as on Linux,
# told on standard error with the file's name and line before the window
# opens (here it cannot: no display, so both builds stop after that).
settings_lines() {
    grep -a "^coilix: $1:" "$2" | tr -d '\r' || true
}
settings_case=0
while IFS= read -r -d '' text; do
    settings_case=$((settings_case + 1))
    name="settings_$settings_case"
    for side in linux windows; do
        dir="$work/$name/$side"
        mkdir -p "$dir"
        printf '%b' "$text" >"$dir/mine.ini"
        (unset DISPLAY && run_in "$side" "$dir" --config mine.ini)
    done
    linux_lines=$(settings_lines mine.ini "$work/$name/linux.stderr")
    windows_lines=$(settings_lines mine.ini "$work/$name/windows.stderr")
    [[ -n "$linux_lines" ]] || fail "$name: Linux said nothing of $(printf '%b' "$text" | head -c 80)"
    [[ "$linux_lines" == "$windows_lines" ]] ||
        fail "$name: Linux said"$'\n'"$linux_lines"$'\n'"Wine said"$'\n'"$windows_lines"
    grep -q "reads no settings file" "$work/$name/windows.stderr" &&
        fail "$name: the Windows build refused the file"
done < <(printf '%s\0' \
    'colour = blue\nvolume = 7\n' \
    'volume = 101\nscale = crisp\r\nscanlines = maybe\n' \
    'volume = 30\nscale = smooth\nvolume = 60\n' \
    '# comment\n; comment\n\n  volume = loud ; too loud\njust words\n' \
    '\xef\xbb\xbfspeed = 3\n[window]\nscale = smooth\n' \
    "# $(printf '.%.0s' {1..250})\ncolour = 1\n")

# Without --config, the file in %APPDATA%\coilix, as --help says.
appdata=$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata_unix=$(winepath -u "$appdata" 2>/dev/null)
[[ -n "$appdata_unix" ]] || fail "no %APPDATA% under Wine"
mkdir -p "$appdata_unix/coilix"
printf 'colour = blue\n' >"$appdata_unix/coilix/coilix.ini"
(unset DISPLAY && run_in windows "$(mkdir -p "$work/appdata" && echo "$work/appdata")")
grep -aqF "$appdata\\coilix\\coilix.ini:1: unknown setting \"colour\"" "$work/appdata.stderr" ||
    fail "%APPDATA%\\coilix\\coilix.ini was not read: $(head -c 300 "$work/appdata.stderr")"
rm -rf "$appdata_unix/coilix"
grep -q '%APPDATA%\\coilix\\coilix.ini' "$work/print_config/windows.stdout" ||
    fail "--print-config does not name %APPDATA%\\coilix\\coilix.ini"

# What the exe is made of.
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
system_dlls="^(kernel32|user32|gdi32|winmm|imm32|ole32|oleaut32|version|advapi32|setupapi|shell32|msvcrt|cfgmgr32|dinput8|dwmapi|uxtheme)\.dll$"
dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
[[ -n "$dlls" ]] || fail "objdump found no imported DLL"
while read -r dll; do
    [[ "${dll,,}" =~ $system_dlls ]] || fail "the exe needs $dll, which is not part of Windows"
done <<<"$dlls"
grep -q "^Subsystem[[:space:]].*(Windows GUI)" <<<"$headers" || fail "not the windowed subsystem"
grep -q "^Time/Date[[:space:]].*1970" <<<"$headers" || fail "the exe holds a time stamp"
grep -q "^Entry 2 .* Resource Directory" <<<"$headers" || fail "the exe has no resources"

# The zip: the folder with the exe (the same bytes), the README and the licence.
listing=$(unzip -Z1 "$zip_file" | sort)
version=$(sed -n 's/^coilix //p' "$work/version/windows.stdout")
expected=$(printf 'coilix-%s/\ncoilix-%s/LICENSE.txt\ncoilix-%s/README.md\ncoilix-%s/coilix.exe\n' \
    "$version" "$version" "$version" "$version" | sort)
[[ "$listing" == "$expected" ]] || fail "the zip holds"$'\n'"$listing"$'\n'"instead of"$'\n'"$expected"
unzip -p "$zip_file" "coilix-$version/coilix.exe" | cmp -s - "$exe" || fail "the zip's exe differs"

if ((failures > 0)); then
    exit 1
fi
echo "Windows build under Wine: all checks pass"
