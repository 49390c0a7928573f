#!/usr/bin/env bash
# End-to-end test of the clicker under Wine with real X input.
#
#   run_e2e.sh CLICKER_EXE CLICK_TARGET_EXE WINDOW_PROBE_EXE HOTKEY_HOLDER_EXE
#              [--screenshot PNG] [--work-dir DIR] [--sessions NAME,...]
#
# --sessions picks which of run_e2e.py's sessions run (its --help lists
# them); without it, all but the GDI leak count, which CTest runs apart.
#
# Uses the display and prefix of wine-env.sh (CLICKER_DISPLAY,
# CLICKER_WINEPREFIX). The screenshot of the window goes to --screenshot,
# else $CLICKER_SCREENSHOT, else the work folder. Needs xdotool, xset,
# ImageMagick (import, identify) and python3. Prints PASS/FAIL per check;
# exit code 0 only if all passed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../wine/wine-env.sh
. "$here/../wine/wine-env.sh"

for tool in xdotool xset import identify python3 wine wineserver Xvfb xdpyinfo; do
    if ! command -v "$tool" >/dev/null; then
        echo "FAIL: e2e needs $tool"
        exit 1
    fi
done

# Nothing of an earlier run may be left in the prefix.
clicker_begin_session --fresh
"$here/../wine/setup-fonts.sh"

# Not exec: the session must still end when it does.
timeout 200 python3 "$here/run_e2e.py" "$@"
