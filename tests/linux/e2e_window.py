"""The clicker's window from outside: what X knows of it (title, size,
place, size hints, icon), its widgets as AT-SPI tells them (roles,
captions, rectangles, the focus), and its keyboard rules (the initial focus,
Tab and Shift+Tab, Enter, Esc and F1 doing nothing, Space on a button)."""

import subprocess

import atspi_tree
import harness as h
import window_props
from clicker_from_outside import TARGET_POINT, WINDOW_SIZE, Clicker

# (widget, AT-SPI role, name, text, inset of the reported box: left/right, top/bottom).
# AT-SPI reports a widget's content box, its rectangle less CSS margin,
# border and padding, as measured once and explained by the style sheets:
# the skin gives a button a 2-pixel margin (where its face ring and outline
# are drawn, as shadows), the delay box a 1-pixel border and 3 pixels of
# padding left and right; labels have none. The box has no name of its own.
WIDGETS = [
    ("delay_label", "label", "延迟：", "延迟：", (0, 0)),
    ("delay_entry", "text", None, "", (4, 1)),
    ("ms_label", "label", "毫秒", "毫秒", (0, 0)),
    ("status_label", "label", h.STATUS_OFF, h.STATUS_OFF, (0, 0)),
    ("hint_label", "label", h.HINT, h.HINT, (0, 0)),
    ("start_button", "push button", "开始(F5)", None, (2, 2)),
    ("stop_button", "push button", "停止(F6)", None, (2, 2)),
]
START = ("push button", "开始(F5)")
STOP = ("push button", "停止(F6)")
ENTRY = ("text", "GtkEntry")
FOCUS_NAMES = {START: "开始", STOP: "停止", ENTRY: "the delay box"}


def content_box(rect, inset):
    x, y, w, ht = rect
    dx, dy = inset
    return (x + dx, y + dy, w - 2 * dx, ht - 2 * dy)


def screen_size():
    out = h.xdotool("getdisplaygeometry").stdout.split()
    return int(out[0]), int(out[1])


def icon_pixels(png):
    """The picture's pixels as _NET_WM_ICON holds them: ARGB numbers, row by row."""
    done = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True, timeout=30, check=True)
    raw = done.stdout
    return [raw[i + 3] << 24 | raw[i] << 16 | raw[i + 1] << 8 | raw[i + 2] for i in range(0, len(raw), 4)]


def check_from_x(report, clicker, icon_png):
    w = clicker.window
    report.check("window: title (_NET_WM_NAME) and process (_NET_WM_PID)",
                 window_props.title(w) == h.TITLE and window_props.pid(w) == clicker.proc.pid,
                 f"{window_props.title(w)!r}, pid {window_props.pid(w)} of {clicker.proc.pid}")
    x, y, width, height = window_props.geometry(w)
    report.check("window: content area 171 x 131", (width, height) == WINDOW_SIZE, f"{width} x {height}")
    sw, sh = screen_size()
    want = ((sw - WINDOW_SIZE[0]) // 2, (sh - WINDOW_SIZE[1]) // 2)
    report.check("window: centred on the screen", (x, y) == want, f"at {(x, y)}, want {want} on {sw} x {sh}")
    hints = window_props.size_hints(w)
    report.check("window: fixed size (WM_NORMAL_HINTS minimum = maximum = its size)",
                 hints.get("min") == hints.get("max") == WINDOW_SIZE, str(hints))
    icons = window_props.icons(w)
    picture = icon_pixels(icon_png)
    found = [(iw, ih) for iw, ih, _ in icons]
    same = [p for iw, ih, p in icons if (iw, ih) == (64, 64)]
    differing = sum(a != b for a, b in zip(same[0], picture)) if same else None
    report.check("window: _NET_WM_ICON is the program's 64 x 64 picture",
                 len(same) == 1 and len(picture) == 64 * 64 and differing == 0,
                 f"icons {found}; {differing} of {len(picture)} pixels differ from {icon_png}")


def check_widgets(report, tree):
    for widget, role, name, text, inset in WIDGETS:
        found = tree.find(role=role, name=name, text=text) if name else tree.find(role=role, text=text)
        want = content_box(h.RECTS[widget], inset)
        report.check(f"widgets: {widget} is a {role} reading {name or text!r}, its box at {want}",
                     found is not None and found.extents == want and {"visible", "sensitive"} <= found.states,
                     f"found {found}, states {found and sorted(found.states)}")
    report.check("widgets: the status line reads off and the delay box is empty at start",
                 tree.find(role="label", text=h.STATUS_OFF) is not None and tree.find(role="text").text == "",
                 f"delay box {tree.find(role='text')}")


def check_tab_order(report, clicker):
    report.check("focus: 开始 has it at start", clicker.focused() == START, str(clicker.focused()))
    for keys, order in (("Tab", [STOP, ENTRY, START]), ("shift+Tab", [ENTRY, STOP, START])):
        seen = []
        for _ in order:
            before = clicker.focused()
            h.key(keys)
            seen.append(h.wait_for(lambda: (f := clicker.focused()) != before and f, timeout=2) or clicker.focused())
        report.check(f"focus: {keys} goes {' → '.join(FOCUS_NAMES[f] for f in order)}", seen == order, str(seen))


def check_keys_doing_nothing(report, desk, clicker, status, focus):
    """Enter, Esc and F1 leave the status, the focus, the delay and the window as they were."""
    h.key("Return", "Escape", "F1")
    if status == h.STATUS_OFF:
        clicks_ok, _, detail = desk.target.quiet_for(1.0)
    else:  # the clicking goes on
        before = desk.target.settled()["down"]
        clicks_ok = desk.target.wait_presses(before + 5, timeout=3) is not None
        detail = f"presses {before} -> {desk.target.settled()['down']}"
    still = (clicker.proc.poll() is None and window_props.map_state(clicker.window) == "IsViewable"
             and clicker.status() == status and clicker.focused() == focus and clicker.entry_text() == "100")
    report.check(f"keys: Enter, Esc and F1 on {FOCUS_NAMES[focus]} do nothing ({status})", still and clicks_ok,
                 f"status {clicker.status()!r}, focus {clicker.focused()}, delay {clicker.entry_text()!r}, "
                 f"process {'running' if clicker.proc.poll() is None else 'ended'}, {detail}")


def check_keyboard(report, desk, clicker):
    clicker.type_delay("100")
    h.key("Tab")  # from the delay box to 开始
    h.wait_for(lambda: clicker.focused() == START, timeout=2)
    h.move(*TARGET_POINT)
    check_keys_doing_nothing(report, desk, clicker, h.STATUS_OFF, START)
    base = desk.target.settled()["down"]
    h.key("space")
    on = clicker.wait_status(h.STATUS_ON)
    report.check("keys: Space on 开始 starts the clicking", on and desk.target.wait_presses(base + 3),
                 f"status {clicker.status()!r}")
    h.key("Tab")
    h.wait_for(lambda: clicker.focused() == STOP, timeout=2)
    check_keys_doing_nothing(report, desk, clicker, h.STATUS_ON, STOP)
    h.key("space")
    off = clicker.wait_status(h.STATUS_OFF)
    ok, _, detail = desk.target.quiet_for(1.0)
    report.check("keys: Space on 停止 stops it", off and ok, f"status {clicker.status()!r}, {detail}")


def run(desk, report):
    clicker = Clicker(desk.session, desk.args.clicker)
    h.move(*TARGET_POINT)
    check_from_x(report, clicker, desk.args.icon)
    tree = atspi_tree.wait_window(h.TITLE, pid=clicker.proc.pid)
    check_widgets(report, tree)
    # Without a window manager nobody gives a new window the keyboard focus.
    clicker.give_focus()
    check_tab_order(report, clicker)
    check_keyboard(report, desk, clicker)
    report.check("window: closed, the program ends with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")
