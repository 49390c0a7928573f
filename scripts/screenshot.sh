#!/usr/bin/env bash
# Takes a picture of clicker.exe's window under Wine, as the README shows it:
# the prefix and fonts of the test scripts, Wine's own caption (no window
# manager), the pointer off the window. With --linux, of the Linux edition's
# window instead: its content area, on an Xvfb without a window manager.
#
#   scripts/screenshot.sh [PNG]          (default: build/win32/screenshot.png)
#   scripts/screenshot.sh --linux [PNG]  (default: build/linux/screenshot.png)
#
# Uses CLICKER_DISPLAY and CLICKER_WINEPREFIX like the tests (wine-env.sh);
# an Xvfb that it starts there it also ends. Only the clicker it started is
# closed: other programs in the same prefix are left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = --linux ]; then
    out=$(realpath -m "${2:-build/linux/screenshot.png}")
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target clicker >/dev/null
    # Its own display, so that nothing else is on it.
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
        build/linux/clicker & pid=$!
        window=$(xdotool search --sync --name "ByPellorin" | head -1)
        xdotool mousemove 0 0
        sleep 1
        mkdir -p "$(dirname "$1")"
        import -silent -window "$window" "$1"
        kill "$pid"
        echo "$1: $(identify -format "%w x %h" "$1")"' _ "$out"
fi

out=$(realpath -m "${1:-build/win32/screenshot.png}")

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target clicker window_probe >/dev/null

unset CLICKER_WM
. tests/wine/wine-env.sh
for tool in xdotool import identify; do
    command -v "$tool" >/dev/null || { echo "screenshot: needs $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

display_was_up=0
xdpyinfo >/dev/null 2>&1 && display_was_up=1
clicker_pid=
probe() { WINEDEBUG=-all wine build/win32/tests/e2e/window_probe.exe "$@" 2>/dev/null | tr -d '\r'; }
cleanup() {
    if [ -n "$clicker_pid" ] && kill -0 "$clicker_pid" 2>/dev/null; then
        probe --close >/dev/null || true
        for _ in $(seq 50); do kill -0 "$clicker_pid" 2>/dev/null || break; sleep 0.1; done
        kill "$clicker_pid" 2>/dev/null || true
    fi
    if [ "$display_was_up" = 0 ]; then
        local pid
        pid=$(tr -dc '0-9' <"/tmp/.X${DISPLAY#:}-lock" 2>/dev/null || true)
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    fi
}
trap cleanup EXIT

clicker_ensure_display
clicker_ensure_prefix
bash tests/wine/setup-fonts.sh

if probe | grep -qx 'found=1'; then
    echo "screenshot: a clicker window is open on $DISPLAY already; close it first" >&2
    exit 1
fi
wine build/win32/clicker.exe >/dev/null 2>&1 &
clicker_pid=$!
facts=$(probe --wait 30)
rect=$(sed -n 's/^rect=//p' <<<"$facts")
if [ -z "$rect" ]; then
    echo "screenshot: the clicker's window did not open" >&2
    exit 1
fi
IFS=, read -r left top right bottom <<<"$rect"

# The pointer away from the window, so that nothing shows hover; then time
# for the first paint.
xdotool mousemove 0 0
sleep 1
mkdir -p "$(dirname "$out")"
import -silent -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$out"
echo "$out: $(identify -format '%w x %h' "$out")"
