#!/usr/bin/env bash
# Builds the clicker and runs it. On Linux that is the native edition
# (build/linux/clicker, GTK 4 on X11), whose clicks and F5/F6 reach every X
# program; with --wine, clicker.exe under Wine instead, in a Wine prefix of
# its own with a Chinese locale (ANSI code page 936), where they reach only
# Windows programs of that prefix.
#
# Installs what is missing (Debian 12, as root or through sudo). Uses your
# X display; without one it starts Xvfb on :77 and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

wine=0
case "${1:-}" in
    --wine) wine=1 ;;
    "") ;;
    *) echo "usage: $0 [--wine]" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh

if [ "$wine" = 0 ]; then
    cmake --preset linux >/dev/null
    cmake --build --preset linux --target clicker
    if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
        export DISPLAY=:77
        echo "No X display: starting Xvfb on $DISPLAY (look with: DISPLAY=$DISPLAY import -window root shot.png)"
        if ! xdpyinfo >/dev/null 2>&1; then
            Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
            for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
        fi
    fi
    exec build/linux/clicker
fi

cmake --preset win32 >/dev/null
cmake --build --preset win32 --target clicker

export CLICKER_WINEPREFIX="${CLICKER_WINEPREFIX:-$HOME/.local/share/clicker-wine}"
if [ -n "${DISPLAY:-}" ]; then
    # Your desktop: its window manager draws the window's frame.
    export CLICKER_DISPLAY="$DISPLAY" CLICKER_WM=1
fi
. tests/wine/wine-env.sh
if ! xdpyinfo >/dev/null 2>&1; then
    echo "No X display: starting Xvfb on $DISPLAY (look with: DISPLAY=$DISPLAY import -window root shot.png)"
    clicker_ensure_display
fi
clicker_ensure_prefix
bash tests/wine/setup-fonts.sh
exec wine build/win32/clicker.exe
