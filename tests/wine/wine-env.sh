# Sourced by the Wine test scripts: one Wine prefix and one Xvfb display per
# test run, with a Chinese locale so that the ANSI code page is 936.
#   CLICKER_WINEPREFIX  prefix folder (default: /tmp/clicker-wine-<uid>)
#   CLICKER_DISPLAY     X display for Xvfb (default: :77)
#   CLICKER_WM          1 when a window manager draws the frames (a desktop)

export WINEPREFIX="${CLICKER_WINEPREFIX:-/tmp/clicker-wine-$(id -u)}"
export WINEARCH=win32
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
export DISPLAY="${CLICKER_DISPLAY:-:77}"

# Starts Xvfb on $DISPLAY unless something already answers there.
clicker_ensure_display() {
    if xdpyinfo >/dev/null 2>&1; then return 0; fi
    local number="${DISPLAY#:}"
    rm -f "/tmp/.X${number}-lock" "/tmp/.X11-unix/X${number}"
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}

# Creates the prefix once; the lock keeps parallel tests from racing on it.
# wineboot is synchronous, so the wine server is up before two programs
# start at once.
clicker_ensure_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.clicker-ready" ]; then
            wineboot --init >/dev/null 2>&1
            # No window manager runs on the test display, so Wine draws the
            # captions itself: windows show their title and close box. On a
            # desktop with a window manager (CLICKER_WM=1) it draws them.
            if [ "${CLICKER_WM:-0}" != 1 ]; then
                wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
            fi
            wineserver -w
            touch "$WINEPREFIX/.clicker-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}
