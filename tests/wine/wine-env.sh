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

# The font that stands in for SimSun here: Debian's fonts-wqy-zenhei, whose
# Sharp face carries bitmaps drawn for 12 to 16 pixels, as SimSun does.
CLICKER_UI_FONT="WenQuanYi Zen Hei Sharp"

# The faces a Chinese Windows draws window texts with, each replaced by
# CLICKER_UI_FONT, as .reg lines that clear the key first: the prefix gets
# these replacements and no others. Wine creates DEFAULT_GUI_FONT, and from
# it the caption and message box fonts, as 12 pixels of "MS Shell Dlg"; for
# code page 936 it substitutes SimSun for that name and links Tahoma to
# SimSun, as Windows does. None of these fonts is installed, so it would
# fall back to whatever CJK font fontconfig offers, wider than SimSun. A
# replacement is a family of that name made of another font's faces; Wine
# skips it where a real font of the name is installed.
clicker_font_replacements() {
    printf '[-HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n\n'
    printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\n'
    local face
    for face in SimSun NSimSun 宋体 新宋体 "MS Shell Dlg" "MS Shell Dlg 2" Tahoma "MS Sans Serif"; do
        printf '"%s"="%s"\n' "$face" "$CLICKER_UI_FONT"
    done
}

# Imports the replacements unless the prefix has these very ones already:
# an old prefix gets them as well as a new one. Programs read them when
# they start.
clicker_ensure_fonts() {
    local wanted stamp="$WINEPREFIX/.clicker-fonts" reg
    wanted=$(clicker_font_replacements)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then return 0; fi
    reg=$(mktemp --suffix=.reg)
    # regedit reads UTF-16 files as Unicode; 宋体 needs that.
    { printf '\xff\xfe'; printf 'Windows Registry Editor Version 5.00\r\n\r\n%s\r\n' "${wanted//$'\n'/$'\r\n'}" | iconv -f UTF-8 -t UTF-16LE; } >"$reg"
    wine regedit /S "Z:${reg//\//\\}" >/dev/null 2>&1 || true
    rm -f "$reg"
    if wine reg query 'HKCU\Software\Wine\Fonts\Replacements' /v 'MS Shell Dlg' >/dev/null 2>&1; then
        printf '%s' "$wanted" >"$stamp"
    else
        echo "wine-env: the font replacements did not get into $WINEPREFIX" >&2
    fi
}

# Creates the prefix once, and brings the font replacements of an older one
# up to date; the lock keeps parallel tests from racing on it. wineboot is
# synchronous, so the wine server is up before two programs start at once.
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
            clicker_ensure_fonts
            wineserver -w
            touch "$WINEPREFIX/.clicker-ready"
        else
            clicker_ensure_fonts
        fi
    ) 9>"$WINEPREFIX.lock"
}

# A session of programs on the display and prefix, for a script that starts
# them: brings both up, and on the script's exit ends the prefix's Wine server
# (and with it every program started in it) and an Xvfb started here. With
# --fresh it first ends whatever an earlier run left in the prefix: a clicker
# left running holds F5 and F6.
clicker_begin_session() {
    clicker_display_was_up=0
    xdpyinfo >/dev/null 2>&1 && clicker_display_was_up=1
    trap clicker_end_session EXIT
    trap 'exit 130' INT TERM
    clicker_ensure_display
    if [ "${1:-}" = --fresh ]; then
        wineserver -k >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
    clicker_ensure_prefix
}

clicker_end_session() {
    wineserver -k >/dev/null 2>&1 || true
    if [ "${clicker_display_was_up:-1}" = 0 ]; then
        local pid
        pid=$(tr -dc '0-9' <"/tmp/.X${DISPLAY#:}-lock" 2>/dev/null || true)
        if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    fi
}
