#!/usr/bin/env python3
"""End-to-end checks of clicker.exe under Wine, driven by real X input.

Run through run_e2e.sh, which prepares the display and a clean Wine prefix.
The clicker is used as a person would: xdotool moves the real pointer,
clicks and types. Helpers of ours watch it: click_target.exe, a window that
counts the presses and releases that reach it and notes the keys it gets,
window_probe.exe, which reports the clicker's window, controls and working
folder from outside, and hotkey_holder.exe, another program that takes bare
F5 before the clicker can. Screenshots of the skinned buttons are checked
at their pixels (skin_look.py), and a relay trace counts the GDI objects the
clicker creates and deletes (gdi_leaks.py).

Each check prints one PASS or FAIL line; the last line counts them. Every
wait is bounded, and everything started here is ended on the way out.
"""

import argparse
import contextlib
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import traceback

from harness import (EDIT_ID, HOTKEY_START, HOTKEY_STOP, START_ID, STATUS_ID, STATUS_OFF, STATUS_ON,
                     STOP_ID, TARGET_POINT, TARGET_RECT, TITLE, VK_F5, VK_F6, VK_F8, Harness, Report,
                     StepError, centre, log, parse_rect, read_key_values, wait_for, windows_path)
from gdi_leaks import gdi_leak_session
from skin_look import look_session

WINDOW_SIZE = (177, 156)

# Child ID -> (class, rect in the client area, visible, text or None).
# The status label and the delay box are checked on their own.
CONTROLS = {
    100: ("button", (8, 96, 64, 120), True, "开始(F5)"),
    110: ("button", (104, 96, 160, 120), True, "停止(F6)"),
    120: ("edit", (48, 16, 112, 40), True, None),
    130: ("clickerlabel", (8, 16, 40, 40), True, "延迟："),
    140: ("clickerlabel", (120, 16, 152, 40), True, "毫秒"),
    150: ("clickerlabel", (40, 48, 128, 64), True, None),
    160: ("clickerlabel", (48, 72, 120, 88), True, "1秒=1000毫秒"),
    170: ("clickertimer", None, False, None),
}
# Top to bottom: the reverse of the creation order.
STACKING = "170,160,150,140,130,120,110,100"

WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000

RATE_WINDOW_S = 3.0
RATE_BAND = (15, 40)  # pairs in RATE_WINDOW_S at a 100 ms period

# Where the hotkey holder shows itself: below the target, clear of both.
HOLDER_POINT = (TARGET_RECT[0], TARGET_RECT[1] + TARGET_RECT[3] + 20)


# -- the checks ------------------------------------------------------------

def check_opening(h, report, facts):
    sw, sh = (int(v) for v in facts["screen"].split(","))
    want_x, want_y = (sw - WINDOW_SIZE[0]) // 2, (sh - WINDOW_SIZE[1]) // 2
    want = (want_x, want_y, want_x + WINDOW_SIZE[0], want_y + WINDOW_SIZE[1])
    got = parse_rect(facts["rect"])
    report.check("a. window centred at 177 x 156", got == want, f"rect {got}, want {want} on {sw}x{sh}")

    title_ok = facts.get("title_hex") == TITLE.encode("gbk").hex().upper()
    report.check("a. window title (GBK) and class", title_ok and facts.get("class") == "ClickerWindow",
                 f"title {facts.get('title')!r} hex {facts.get('title_hex')}, class {facts.get('class')}")

    style = int(facts["style"], 16)
    fixed = (style & WS_CAPTION) == WS_CAPTION and style & WS_SYSMENU and not (
        style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
    report.check("a. fixed frame, caption with close box only", bool(fixed), f"style 0x{style:08X}")

    problems = []
    for cid, (cls, rect, visible, text) in CONTROLS.items():
        key = f"child.{cid}."
        if key + "class" not in facts:
            problems.append(f"{cid} missing")
            continue
        if facts[key + "class"].lower() != cls:
            problems.append(f"{cid} class {facts[key + 'class']}")
        if rect and parse_rect(facts[key + "client_rect"]) != rect:
            problems.append(f"{cid} at {facts[key + 'client_rect']}, want {rect}")
        if (facts[key + "visible"] == "1") != visible:
            problems.append(f"{cid} visible={facts[key + 'visible']}")
        if text is not None and facts[key + "text"] != text:
            problems.append(f"{cid} text {facts[key + 'text']!r}")
    report.check("a. controls with their IDs, classes, places and captions", not problems, "; ".join(problems))
    report.check("a. controls stacked timer first, 开始 last", facts.get("children") == STACKING,
                 f"top to bottom {facts.get('children')}")

    status_hex = facts.get(f"child.{STATUS_ID}.text_hex")
    report.check("a. status reads 当前状态：关闭 at start", status_hex == STATUS_OFF.encode("gbk").hex().upper(),
                 f"status {facts.get(f'child.{STATUS_ID}.text')!r}")
    report.check("a. delay box empty at start", facts.get(f"child.{EDIT_ID}.text") == "",
                 f"text {facts.get(f'child.{EDIT_ID}.text')!r}")


def check_screenshot(h, report, facts):
    path = h.args.screenshot
    try:
        h.screenshot(parse_rect(facts["rect"]), path)
        size = subprocess.run(["identify", "-format", "%w %h %[fx:standard_deviation]", path],
                              capture_output=True, timeout=30, text=True).stdout.split()
        ok = size[:2] == [str(WINDOW_SIZE[0]), str(WINDOW_SIZE[1])] and float(size[2]) > 0.01
        report.check("f. screenshot of the window", ok, f"{path}: {' '.join(size)}")
    except (subprocess.SubprocessError, OSError, IndexError, ValueError) as error:
        report.check("f. screenshot of the window", False, str(error))


def start_button(facts):
    return centre(parse_rect(facts[f"child.{START_ID}.rect"]))


def stop_button(facts):
    return centre(parse_rect(facts[f"child.{STOP_ID}.rect"]))


def start_clicking(h, report, facts, delay=None, name=None):
    """Types the delay (None: keeps the box as it is), clicks 开始 and waits for clicks on the target."""
    if delay is not None and not h.type_delay(facts, delay):
        raise StepError(f"typing {delay!r} did not reach the delay box")
    h.click(start_button(facts))
    on = h.wait_status(STATUS_ON)
    if name:
        report.check(name, on, f"status {h.status_text()!r}")
    if not on:
        raise StepError(f"clicking did not start; {h.where()}")
    base = h.settled_counts()["down"]
    h.move(TARGET_POINT)
    if not h.wait_presses(base + 2, timeout=5):
        raise StepError(f"no clicks reached the target within 5 s; {h.where()}")


def no_clicks_for_a_second(h):
    """Counts before and after a second with the pointer on the target."""
    h.move(TARGET_POINT)
    time.sleep(0.2)
    before = h.settled_counts()
    time.sleep(1.0)
    after = h.settled_counts()
    ok = bool(before and after and after["down"] == before["down"])
    return ok, after, f"presses {before and before['down']} -> {after and after['down']}"


def check_clicking(h, report, facts):
    start_clicking(h, report, facts, "100", name="b. 开始 with 100 turns the status on")
    first, t0 = h.counts(), time.monotonic()
    time.sleep(RATE_WINDOW_S)
    last, t1 = h.counts(), time.monotonic()
    pairs = last["down"] - first["down"]
    scaled = pairs * RATE_WINDOW_S / (t1 - t0)
    times = last["press_ms"][first["down"]:last["down"]]
    gaps = [b - a for a, b in zip(times, times[1:])]
    median = statistics.median(gaps) if gaps else None
    report.check("b. about ten clicks a second at the cursor", RATE_BAND[0] <= scaled <= RATE_BAND[1],
                 f"{pairs} presses in {t1 - t0:.2f} s, median gap {median} ms")
    check_pairs(report, "b. every press has its release while clicking", last, allow_held=True)


def check_empty_start(h, report, facts):
    # Clicking is on. A start whose delay gives no clicks stops it, and the
    # status line must not go on saying on.
    if not h.type_delay(facts, ""):
        raise StepError("the delay box could not be emptied")
    h.click(start_button(facts))
    report.check("b. 开始 with an empty delay shows the status off", h.wait_status(STATUS_OFF),
                 f"status {h.status_text()!r}")
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("b. 开始 with an empty delay stops the clicks", ok, detail)


def check_pairs(report, name, counts, allow_held=False):
    problems = []
    if counts["unpaired"]:
        problems.append(f"{counts['unpaired']} presses or releases without their partner")
    if counts["dblclk"] or counts["other"]:
        problems.append(f"{counts['dblclk']} double-clicks, {counts['other']} other buttons")
    if counts["down"] - counts["up"] != (counts["held"] if allow_held else 0):
        problems.append(f"down {counts['down']} up {counts['up']} held {counts['held']}")
    return report.check(name, not problems, "; ".join(problems) or f"{counts['down']} pairs")


def check_stop(h, report, facts):
    start_clicking(h, report, facts, "100")
    h.click(stop_button(facts))
    report.check("c. 停止 turns the status off", h.wait_status(STATUS_OFF), f"status {h.status_text()!r}")
    ok, after, detail = no_clicks_for_a_second(h)
    report.check("c. no clicks after 停止", ok, detail)
    if after:
        check_pairs(report, "c. every press has its release after 停止", after)


def close_by_caption(h, clicker, close_box, timeout):
    h.click(close_box)
    time.sleep(0.2)
    # Back over the target: a clicker that outlived its window would show.
    h.move(TARGET_POINT)
    try:
        return clicker.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def check_close_while_clicking(h, report, facts, clicker, close_box):
    start_clicking(h, report, facts)
    code = close_by_caption(h, clicker, close_box, timeout=10)
    report.check("d. close box ends the process with exit code 0", code == 0, f"exit code {code}")
    ok, after, detail = no_clicks_for_a_second(h)
    report.check("d. no clicks after the close", ok, detail)
    if after:
        check_pairs(report, "d. every press has its release after the close", after)
    desktop = h.probe("--gone", "2")
    report.check("d. window gone and left button up", desktop.get("gone") == "1" and desktop.get(
        "lbutton_down") == "0", f"gone={desktop.get('gone')} lbutton_down={desktop.get('lbutton_down')}")


CALL = re.compile(r"^([0-9a-f]+):Call user32\.(GetCursorPos|SetCursorPos|mouse_event)\(([^)]*)\) ret=([0-9a-f]+)")


HOTKEY_CALL = re.compile(r"^([0-9a-f]+):Call user32\.RegisterHotKey\(([^)]*)\) ret=([0-9a-f]+)")
HOTKEY_RET = re.compile(r"^([0-9a-f]+):Ret\s+user32\.RegisterHotKey\(\) retval=([0-9a-f]+) ret=([0-9a-f]+)")


def signed32(text):
    value = int(text, 16)
    return value - (1 << 32) if value & 0x80000000 else value


def parse_ticks(trace_path):
    """Splits the traced calls into ticks; returns (tick points, calls, problems)."""
    calls = []
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = CALL.match(line)
            if m:
                calls.append((m.group(1), m.group(2), [signed32(a) for a in m.group(3).split(",") if a]))
    ticks, problems = [], []
    shape = ["GetCursorPos", "GetCursorPos", "SetCursorPos", "mouse_event", "mouse_event"]
    for i in range(0, len(calls), 5):
        group = calls[i:i + 5]
        names = [c[1] for c in group]
        if names != shape[:len(names)] or len(group) < 5:
            problems.append(f"calls {i}..: {names}")
            break
        if len({c[0] for c in group}) != 1:
            problems.append(f"tick at call {i} spread over threads")
        x, y = group[2][2]
        if group[3][2] != [2, x, y, 0, 0] or group[4][2] != [4, x, y, 0, 0]:
            problems.append(f"tick at call {i}: SetCursorPos({x},{y}) then {group[3][2]}, {group[4][2]}")
        ticks.append((x, y))
    return ticks, calls, problems


def parse_hotkey_registrations(trace_path):
    """[(hwnd, id, modifiers, key, returned)] of the traced RegisterHotKey calls, in order."""
    calls, waiting = [], {}
    with open(trace_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if m := HOTKEY_CALL.match(line):
                args = [int(a, 16) for a in m.group(2).split(",")]
                waiting[(m.group(1), m.group(3))] = len(calls)
                calls.append([*args, None])
            elif (m := HOTKEY_RET.match(line)) and (m.group(1), m.group(3)) in waiting:
                calls[waiting.pop((m.group(1), m.group(3)))][-1] = int(m.group(2), 16)
    return [tuple(c) for c in calls]


def check_hotkey_registrations(report, trace, hwnd):
    calls = parse_hotkey_registrations(trace)
    want = [(hwnd, HOTKEY_START, 0, VK_F5, 1), (hwnd, HOTKEY_STOP, 0, VK_F6, 1)]
    shown = [f"({c[0]:#x}, {c[1]}, {c[2]}, {c[3]:#x}) -> {c[4]}" for c in calls]
    report.check("e. RegisterHotKey(window, 33001, 0, F5) then (window, 33002, 0, F6), both taken", calls == want,
                 f"window {hwnd:#x}; calls {shown or 'none'}")


def check_relay_trace(h, report):
    trace = os.path.join(h.work, "relay.log")
    env = dict(h.quiet_env, WINEDEBUG="+relay")
    clicker, facts = h.open_clicker(os.path.basename(trace), "--close-box", env=env, delay="100",
                                    what="the traced clicker")
    start = start_button(facts)
    stop = stop_button(facts)
    h.click(start)
    if not h.wait_status(STATUS_ON):
        raise StepError("the traced clicker did not start")
    base = h.settled_counts()["down"]
    h.move(TARGET_POINT)
    if not h.wait_presses(base + 6, timeout=8):
        raise StepError(f"the traced clicker's clicks did not reach the target; {h.where()}")
    h.click(stop)
    if not h.wait_status(STATUS_OFF):
        raise StepError("the traced clicker did not stop")
    delta = h.settled_counts()["down"] - base
    code = close_by_caption(h, clicker, parse_close_box(facts), timeout=20)
    if code != 0:
        raise StepError(f"the traced clicker ended with {code}")

    check_hotkey_registrations(report, trace, int(facts["hwnd"], 16))
    ticks, calls, problems = parse_ticks(trace)
    report.check("e. each tick is GetCursorPos, GetCursorPos, SetCursorPos(x,y), mouse_event(2/4,x,y,0,0)",
                 ticks and not problems, f"{len(ticks)} ticks, {len(calls)} calls; " + "; ".join(problems[:3]))
    # The pointer stood on 开始, then on the target, then on 停止. x and y are
    # read by two calls, so a tick at a move may take x from one place and y
    # from the next; anything else is not where the cursor was.
    places = [start, TARGET_POINT, stop]
    allowed = {(a[0], b[1]) for a in places for b in places}
    stray = [t for t in ticks if t not in allowed]
    report.check("e. clicks go where the cursor stands", ticks and not stray,
                 f"places {places}; stray {stray[:5]}")
    at_target = sum(1 for t in ticks if t == TARGET_POINT)
    report.check("e. every traced click at the target reached it, and only those", at_target == delta,
                 f"{at_target} traced, {delta} received")


def check_working_folder(h, report):
    # Started from elsewhere, the clicker must move into its own folder. In
    # GBK the second byte of 誠 is a backslash, and ก has no GBK form at all:
    # only the UTF-16 path gets there.
    folder = os.path.join(h.work, "目录誠ก")
    os.makedirs(folder, exist_ok=True)
    exe = os.path.join(folder, "a誠.exe")
    shutil.copyfile(h.args.clicker, exe)
    clicker = h.spawn(exe, cwd=h.work)
    facts = h.window("--wait", "30", "--cwd", "--close")
    if not facts:
        raise StepError(f"the window of {exe} did not open")
    want = windows_path(folder)
    # The DOS path of a working directory keeps its trailing backslash.
    allowed = {(want + "\\").encode("utf-16-be").hex().upper(), want.encode("utf-16-be").hex().upper()}
    report.check("g. started elsewhere, a誠.exe works in its own folder", facts.get("cwd_hex") in allowed,
                 f"cwd {facts.get('cwd', facts.get('cwd_error'))}, want {want}\\")
    try:
        code = clicker.wait(timeout=10)
    except subprocess.TimeoutExpired:
        code = None
    if code != 0:
        raise StepError(f"WM_CLOSE ended a誠.exe with exit code {code}")


def parse_close_box(facts):
    box = facts.get("close_box", "none")
    if box == "none":
        raise StepError("no close box found in the caption (WM_NCHITTEST never gave HTCLOSE)")
    return tuple(int(v) for v in box.split(","))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("clicker")
    parser.add_argument("click_target")
    parser.add_argument("window_probe")
    parser.add_argument("hotkey_holder")
    parser.add_argument("--screenshot", default=os.environ.get("CLICKER_SCREENSHOT"))
    parser.add_argument("--work-dir", default=None)
    parser.add_argument("--sessions", default=",".join(DEFAULT_SESSIONS),
                        help=f"which to run, comma-separated, of: {', '.join(name for name, _ in SESSIONS)}")
    args = parser.parse_args()
    args.sessions = args.sessions.split(",")
    unknown = set(args.sessions) - {name for name, _ in SESSIONS}
    if unknown:
        parser.error(f"no session {', '.join(sorted(unknown))}")
    args.work_dir = args.work_dir or tempfile.mkdtemp(prefix="clicker-e2e-")
    os.makedirs(args.work_dir, exist_ok=True)
    args.screenshot = args.screenshot or os.path.join(args.work_dir, "screenshot.png")

    h = Harness(args)
    report = Report()
    started = time.monotonic()
    try:
        run(h, report)
    except StepError as error:
        report.check("run", False, str(error))
    except Exception as error:  # still end what was started and count the failure
        traceback.print_exc()
        report.check("run", False, f"unexpected {type(error).__name__}: {error}")
    finally:
        h.end_all()
    print(f"e2e took {time.monotonic() - started:.0f} s; work files in {args.work_dir}")
    print(f"{report.passed} passed, {report.failed} failed")
    return 1 if report.failed or not report.passed else 0


def run(h, report):
    # Synchronous first: the Wine server is up before two programs start at
    # once. The caption is Wine's own (no window manager draws one here), so
    # that its close box exists; relay tracing is narrowed to the clicking
    # calls and the hotkey registrations.
    reg = os.path.join(h.work, "e2e.reg")
    with open(reg, "w", encoding="ascii") as f:
        f.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Decorated\"=\"N\"\n\n"
                "[HKEY_CURRENT_USER\\Software\\Wine\\Debug]\n"
                "\"RelayInclude\"=\"user32.GetCursorPos;user32.SetCursorPos;user32.mouse_event;"
                "user32.RegisterHotKey\"\n")
    h.wine_sync("regedit", "/S", windows_path(reg))

    if os.path.exists(h.counts_file):
        os.remove(h.counts_file)
    h.spawn(h.args.click_target, windows_path(h.counts_file), *[str(v) for v in TARGET_RECT])
    if not wait_for(h.counts, timeout=20):
        raise StepError("click_target did not start")

    for name, session in SESSIONS:
        if name not in h.args.sessions:
            continue
        mark = len(h.processes)
        try:
            session(h, report)
        except StepError as error:
            report.check(f"{name} went on to its end", False, str(error))
            shot = os.path.join(h.work, f"failure-{name.replace(' ', '-')}.png")
            try:
                subprocess.run(["import", "-silent", "-window", "root", shot], capture_output=True, timeout=30)
                log(f"screen at the failure: {shot}")
            except subprocess.SubprocessError:
                pass
        h.end_all(since=mark)  # a clicker left over would confuse the next session

    target_facts = h.probe("--class", "ClickTargetWindow", "--close")
    if target_facts.get("close_posted") != "1":
        log("click target was not closed by WM_CLOSE; it will be killed")


def first_session(h, report):
    clicker, facts = h.open_clicker("clicker.log", "--close-box")
    rect = parse_rect(facts["rect"])
    tx, ty, tw, th = TARGET_RECT
    if tx < rect[2] and rect[0] < tx + tw and ty < rect[3] and rect[1] < ty + th:
        raise StepError(f"the screen is too small: the target {TARGET_RECT} overlaps the window {rect}")
    h.move(TARGET_POINT)  # off the window: no hover look in the screenshot
    time.sleep(0.5)  # first paint
    check_opening(h, report, facts)
    check_screenshot(h, report, facts)
    close_box = parse_close_box(facts)
    top = int(facts["client_origin"].split(",")[1])
    report.check("d. close box lies in the caption's right end",
                 rect[2] - 40 <= close_box[0] < rect[2] and rect[1] <= close_box[1] < top,
                 f"close box {close_box}, window {rect}")
    check_clicking(h, report, facts)
    check_empty_start(h, report, facts)
    check_stop(h, report, facts)
    check_close_while_clicking(h, report, facts, clicker, close_box)


# -- global hotkeys --------------------------------------------------------
# Under Wine a hotkey is global among Wine programs: a key counts only when
# an X window of some Wine program has the X keyboard focus. Here that is
# click_target's, so that the keys come from "another program in front".


def bare(keys, *vks):
    """The keys among keys that are one of vks with no modifier."""
    return [k for k in keys if k in {str(v) for v in vks}]


def press(h, *keys):
    h.xdotool("key", "--delay", "30", *keys)


@contextlib.contextmanager
def key_repeat():
    """X key auto-repeat on and faster than ten a second for the block; the display's settings come back after.

    Xvfb repeats keys held down by XTest (xdotool keydown) itself once
    repeat is on, as a real keyboard's would: no need to fake repeats with
    more key-downs. Yields (delay before the first repeat in ms, repeats a
    second).
    """
    def settings():
        out = subprocess.run(["xset", "q"], capture_output=True, text=True, timeout=10).stdout
        on = re.search(r"auto repeat:\s+(on|off)", out)
        timing = re.search(r"auto repeat delay:\s+(\d+)\s+repeat rate:\s+(\d+)", out)
        if not on or not timing:
            raise StepError(f"xset q tells no key repeat settings: {out[:200]!r}")
        return on.group(1) == "on", int(timing.group(1)), int(timing.group(2))

    was_on, delay, rate = settings()
    try:
        if not was_on:
            subprocess.run(["xset", "r", "on"], timeout=10)
        if rate <= 12:
            subprocess.run(["xset", "r", "rate", str(delay), "25"], timeout=10)
        now_on, delay_now, rate_now = settings()
        if not now_on or rate_now <= 12:
            raise StepError(f"key repeat could not be set: on={now_on} rate {rate_now}/s")
        yield delay_now, rate_now
    finally:
        if rate <= 12:
            subprocess.run(["xset", "r", "rate", str(delay), str(rate)], timeout=10)
        if not was_on:
            subprocess.run(["xset", "r", "off"], timeout=10)


def check_keys_from_anywhere(h, report):
    """F5 starts and F6 stops while another program is in front, which never sees them."""
    mark = h.key_mark()
    base = h.settled_counts()["down"]
    press(h, "F5")
    on = h.wait_status(STATUS_ON)
    report.check("h. F5 with another program in front turns the status on", on, f"status {h.status_text()!r}")
    if not on:
        raise StepError("F5 did not start the clicking")
    got = h.wait_presses(base + 3, timeout=5)
    report.check("h. F5's clicks arrive at the cursor", got, f"{got['down'] - base} presses" if got else h.where())
    press(h, "F6")
    report.check("h. F6 with another program in front turns the status off", h.wait_status(STATUS_OFF),
                 f"status {h.status_text()!r}")
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("h. no clicks after F6", ok, detail)
    keys = h.keys_up_to_marker(mark)
    report.check("h. the program in front never gets the bare F5 or F6", not bare(keys, VK_F5, VK_F6),
                 f"it got {keys}")


def check_modified_f5(h, report):
    """Ctrl+F5 and Shift+F5 are keys of the program in front, not the clicker's."""
    mark = h.key_mark()
    press(h, "ctrl+F5", "shift+F5")
    keys = h.keys_up_to_marker(mark)
    report.check("h. Ctrl+F5 and Shift+F5 reach the program in front", f"ctrl+{VK_F5}" in keys and
                 f"shift+{VK_F5}" in keys, f"it got {keys}")
    # The clicker would have had them by now; a start shows within a tick.
    time.sleep(0.3)
    status = h.status_text()
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("h. Ctrl+F5 and Shift+F5 leave the clicker off", status == STATUS_OFF and ok,
                 f"status {status!r}, {detail}")


def check_quick_f5_f6(h, report):
    """F5 and F6 one right after the other: handled in order, so clicking ends off."""
    mark = h.key_mark()
    h.xdotool("key", "--delay", "0", "F5", "F6")
    keys = h.keys_up_to_marker(mark)
    time.sleep(0.3)
    status = h.status_text()
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("h. F5 and F6 in quick succession end off, taken by the clicker",
                 status == STATUS_OFF and ok and not bare(keys, VK_F5, VK_F6),
                 f"status {status!r}, {detail}; the program in front got {keys}")


def check_held_f5(h, report):
    """F5 held down repeats, and each repeat starts again with the same delay: that must keep the rhythm.

    At a 100 ms delay and repeats faster than ten a second, a start that
    restarted the timer would hold off every click for as long as the key
    is held.
    """
    with key_repeat() as (delay_ms, rate):
        # Repeats must reach Wine programs, or the hold would test no more
        # than one press: hold a key that nobody takes, over click_target.
        mark = h.key_mark()
        h.xdotool("keydown", "F8")
        try:
            time.sleep(delay_ms / 1000 + 0.5)
        finally:
            h.xdotool("keyup", "F8")
        repeats = h.keys_up_to_marker(mark).count(str(VK_F8))
        report.check("h. a held key repeats into the program in front", repeats >= 4,
                     f"{repeats} key-downs of F8 held {delay_ms + 500} ms; X repeats after {delay_ms} ms, {rate}/s")

        h.move(TARGET_POINT)
        h.xdotool("keydown", "F5")
        try:
            # Counted only once the key repeats: from a little after the
            # first repeat on, for a second.
            time.sleep(delay_ms / 1000 + 0.2)
            first, t0 = h.counts(), time.monotonic()
            time.sleep(1.0)
            last, t1 = h.counts(), time.monotonic()
        finally:
            h.xdotool("keyup", "F5")
    pairs = last["down"] - first["down"]
    per_second = pairs / (t1 - t0)
    band = (RATE_BAND[0] / RATE_WINDOW_S, RATE_BAND[1] / RATE_WINDOW_S)
    report.check("h. F5 held down keeps clicking at about ten a second", band[0] <= per_second <= band[1],
                 f"{pairs} presses in {t1 - t0:.2f} s while F5 repeated {rate}/s; status {h.status_text()!r}")
    press(h, "F6")
    if not h.wait_status(STATUS_OFF):
        raise StepError(f"F6 did not stop the clicking after the hold; {h.where()}")


def check_feedback_message(h, report, facts):
    """The status label's feedback message from another program acts as the hotkeys do."""
    h.move(TARGET_POINT)
    base = h.settled_counts()["down"]
    sent = h.probe("--feedback", str(HOTKEY_START)).get("feedback_sent")
    on = h.wait_status(STATUS_ON)
    got = on and h.wait_presses(base + 3, timeout=5)
    report.check("h. feedback message 33001 to the status label from another program starts clicking",
                 sent == "1" and got, f"sent={sent}, " + (f"{got['down'] - base} presses" if got else h.where()))
    if not got:
        # What follows must stop something.
        start_clicking(h, report, facts)
        h.put_target_in_front()
    sent = h.probe("--feedback", str(HOTKEY_STOP)).get("feedback_sent")
    off = h.wait_status(STATUS_OFF)
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("h. feedback message 33002 to the status label stops it", sent == "1" and off and ok,
                 f"sent={sent}, status {h.status_text()!r}, {detail}")


def hotkey_session(h, report):
    clicker, facts = h.open_clicker("clicker-hotkeys.log", delay="100")
    # Each step starts off, with click_target in front: one that failed
    # and left the clicking on would make the next pass without a key.
    steps = [("F5 and F6", check_keys_from_anywhere), ("Ctrl+F5 and Shift+F5", check_modified_f5),
             ("F5 F6 in quick succession", check_quick_f5_f6), ("F5 held down", check_held_f5),
             ("feedback message", lambda *a: check_feedback_message(*a, facts))]
    for name, step in steps:
        if h.status_text() != STATUS_OFF:
            h.click(stop_button(facts))
            if not h.wait_status(STATUS_OFF):
                raise StepError(f"停止 did not stop the clicking before the step {name!r}")
        h.put_target_in_front()
        try:
            step(h, report)
        except StepError as error:
            report.check(f"h. the step {name!r} went on to its end", False, str(error))
    h.close_program(clicker)


def held_f5_session(h, report):
    """Another program took bare F5 first: F5 is its, F6 is still the clicker's."""
    state = os.path.join(h.work, "holder.txt")
    if os.path.exists(state):
        os.remove(state)
    holder = h.spawn(h.args.hotkey_holder, windows_path(state), *[str(v) for v in HOLDER_POINT], "120")
    held = wait_for(lambda: read_key_values(state), timeout=20)
    if not held or held.get("registered") != "1":
        raise StepError(f"hotkey_holder could not take bare F5 first: {held}")
    clicker, facts = h.open_clicker("clicker-held-f5.log", delay="100")

    # The clicker is active with the X focus: were F5 its own, it would get it.
    before = int(held["hotkeys"])
    press(h, "F5")
    got = wait_for(lambda: (s := read_key_values(state)) and int(s["hotkeys"]) > before and s, timeout=5)
    report.check("i. with bare F5 taken first by another program, F5 goes to that program", bool(got),
                 f"holder's hotkeys {before} -> {(read_key_values(state) or {}).get('hotkeys')}")
    time.sleep(0.3)
    status = h.status_text()
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("i. ... and leaves the clicker off", status == STATUS_OFF and ok, f"status {status!r}, {detail}")

    start_clicking(h, report, facts)
    press(h, "F6")
    off = h.wait_status(STATUS_OFF)
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("i. F6 still stops a clicking started with 开始", off and ok,
                 f"status {h.status_text()!r}, {detail}")
    h.close_program(clicker)
    h.close_program(holder, "--class", "HotkeyHolderWindow")


def second_copy_session(h, report):
    """A second copy gets neither key; they keep acting on the first."""
    first, facts = h.open_clicker("clicker-first.log", what="the first copy")
    one = ("--hwnd", facts["hwnd"])
    first_x = wait_for(lambda: h.x_windows("ByPellorin"), timeout=5) or []
    if len(first_x) != 1 or not h.type_delay(facts, "100", select=one, x_window=first_x[0]):
        raise StepError(f"typing 100 did not reach the first copy (X windows {first_x})")

    second = h.spawn(h.args.clicker, stderr_path=os.path.join(h.work, "clicker-second.log"))
    listed = wait_for(lambda: (f := h.probe("--all")) and f.get("windows") == "2" and f, timeout=30)
    if not listed:
        raise StepError(f"the second copy's window did not open: {h.probe('--all')}")
    other = next(listed[f"window.{i}.hwnd"] for i in (0, 1) if listed[f"window.{i}.hwnd"] != facts["hwnd"])
    two = ("--hwnd", other)
    second_x = wait_for(lambda: [w for w in h.x_windows("ByPellorin") if w not in first_x], timeout=5) or []
    facts_two = h.window(*two)
    # The copies open at the same place, the second on top: its box is the
    # one a click there reaches. A delay of its own gives it something to
    # start with, should a key reach it.
    if not facts_two or len(second_x) != 1 or not h.type_delay(facts_two, "100", select=two, x_window=second_x[0]):
        raise StepError(f"typing 100 did not reach the second copy (X windows {second_x})")
    log(f"first copy {facts['hwnd']} (pid {facts.get('pid')}), second {other} "
        f"(pid {facts_two.get('pid')})")

    h.put_target_in_front()
    base = h.settled_counts()["down"]
    press(h, "F5")
    on = h.wait_status(STATUS_ON, select=one)
    got = on and h.wait_presses(base + 3, timeout=5)
    if not report.check("j. with a second copy running, F5 starts the first", got,
                        f"first copy's status {h.status_text(*one)!r}"
                        + (f", {got['down'] - base} presses" if got else f"; {h.where()}")):
        raise StepError("F5 did not start the first copy: nothing for F6 to stop")
    time.sleep(0.3)
    report.check("j. ... and leaves the second copy off", h.status_text(*two) == STATUS_OFF,
                 f"second copy's status {h.status_text(*two)!r}")
    press(h, "F6")
    off = h.wait_status(STATUS_OFF, select=one)
    ok, _, detail = no_clicks_for_a_second(h)
    report.check("j. F6 stops the first copy", off and ok and h.status_text(*two) == STATUS_OFF,
                 f"first {h.status_text(*one)!r}, second {h.status_text(*two)!r}, {detail}")
    h.close_program(second, *two)
    h.close_program(first, *one)


# In the order they run. The GDI leak count is a test of its own: it takes
# long, and the relay trace slows the clicker down while it runs.
SESSIONS = [("first session", first_session), ("look session", look_session), ("hotkey session", hotkey_session),
            ("traced session", check_relay_trace), ("held F5 session", held_f5_session),
            ("second copy session", second_copy_session), ("working folder session", check_working_folder),
            ("GDI leak session", gdi_leak_session)]
DEFAULT_SESSIONS = [name for name, _ in SESSIONS if name != "GDI leak session"]


if __name__ == "__main__":
    sys.exit(main())
