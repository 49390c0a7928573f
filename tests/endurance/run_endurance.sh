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

# Nothing of an earlier run may hold the keys.
clicker_begin_session --fresh

python3 "$here/run_endurance.py" "$@"
