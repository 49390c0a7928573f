#!/usr/bin/env bash
# Endurance of the real clicker under Wine: a long run of clicks, start-stop
# cycles through the global keys and the buttons, and a close while clicking.
#
#   run_endurance.sh CLICKER_EXE DRIVER_EXE [--clicks N] [--cycles M]
#                    [--work-dir DIR]
#
# Uses the display and prefix of wine-env.sh (CLICKER_DISPLAY,
# CLICKER_WINEPREFIX). Prints PASS/FAIL per check; exit code 0 only if all
# passed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../wine/wine-env.sh
. "$here/../wine/wine-env.sh"

display_was_up=0
xdpyinfo >/dev/null 2>&1 && display_was_up=1
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    if [ "$display_was_up" = 0 ]; then
        local pid
        pid=$(tr -dc '0-9' <"/tmp/.X${DISPLAY#:}-lock" 2>/dev/null || true)
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

clicker_ensure_display
# Nothing of an earlier run may hold the keys.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
clicker_ensure_prefix

python3 "$here/run_endurance.py" "$@"
