# Sourced by the Wine checks: a Wine prefix of the project's own under build/,
# quiet, and its server kept up between the runs of one check (each run would
# otherwise start it anew).

export WINEPREFIX=${COILIX_WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/windows/wine}
export WINEARCH=win64
export WINEDEBUG=-all
# Neither Wine's .NET nor its HTML engine: the game needs neither, and their
# installers would ask for a download.
export WINEDLLOVERRIDES="mscoree,mshtml="

start_wine() {
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        echo "Making the Wine prefix $WINEPREFIX (once)"
        mkdir -p "$WINEPREFIX"
        env -u DISPLAY wineboot --init >/dev/null 2>&1
        # wineboot leaves its server running for a few seconds; a second
        # server for the same prefix would refuse to start.
        wineserver --wait
    fi
    wineserver --persistent
}

stop_wine() {
    wineserver --kill 2>/dev/null || true
}
