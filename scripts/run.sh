#!/usr/bin/env bash
# Builds clicker.exe and runs it under Wine, in a Wine prefix of its own with
# a Chinese locale (ANSI code page 936) so that the window's texts show.
# Uses your X display; without one it starts Xvfb on :77 and says so.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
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
