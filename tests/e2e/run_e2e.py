#!/usr/bin/env python3
"""End-to-end checks of clicker.exe under Wine, driven by real X input.

Run through run_e2e.sh, which prepares the display and a clean Wine prefix.
The clicker is used as a person would: xdotool moves the real pointer,
clicks and types. Two helpers of ours watch it: click_target.exe, a window
that counts the presses and releases that reach it, and window_probe.exe,
which reports the clicker's window, controls and working folder from
outside.

Each check prints one PASS or FAIL line; the last line counts them. Every
wait is bounded, and everything started here is ended on the way out.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import traceback

TITLE = "鼠标连点器ByPellorin"
STATUS_ON = "当前状态：开启"
STATUS_OFF = "当前状态：关闭"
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
START_ID, STOP_ID, EDIT_ID, STATUS_ID = 100, 110, 120, 150
# Top to bottom: the reverse of the creation order.
STACKING = "170,160,150,140,130,120,110,100"

WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_THICKFRAME = 0x00040000
WS_MINIMIZEBOX = 0x00020000
WS_MAXIMIZEBOX = 0x00010000

# Where the counting window sits (x, y, width, height): clear of the centred
# clicker on any screen of 640 x 480 or more.
TARGET_RECT = (20, 20, 200, 120)
TARGET_POINT = (TARGET_RECT[0] + TARGET_RECT[2] // 2, TARGET_RECT[1] + TARGET_RECT[3] // 2)

RATE_WINDOW_S = 3.0
RATE_BAND = (15, 40)  # pairs in RATE_WINDOW_S at a 100 ms period


class StepError(Exception):
    """A step could not go on; its check fails and the session's later ones are not reached."""


class Report:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"PASS: {name}" + (f" ({detail})" if detail else ""), flush=True)
        else:
            self.failed += 1
            print(f"FAIL: {name}" + (f": {detail}" if detail else ""), flush=True)
        return ok


T0 = time.monotonic()


def log(message):
    print(f"  .. [{time.monotonic() - T0:5.1f} s] {message}", flush=True)


def wait_for(predicate, timeout, interval=0.1):
    """Polls until predicate() gives something true; returns it, or None at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


def parse_rect(text):
    return tuple(int(v) for v in text.split(","))


class Harness:
    def __init__(self, args):
        self.args = args
        self.work = args.work_dir
        self.processes = []
        self.counts_file = os.path.join(self.work, "counts.txt")
        self.quiet_env = dict(os.environ, WINEDEBUG="-all")

    # -- processes ---------------------------------------------------------

    def spawn(self, exe, *args, env=None, stderr_path=None, cwd=None):
        stderr = open(stderr_path, "wb") if stderr_path else subprocess.DEVNULL
        proc = subprocess.Popen(["wine", exe, *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=stderr, env=env or self.quiet_env, cwd=cwd)
        if stderr_path:
            stderr.close()
        self.processes.append(proc)
        return proc

    def end_all(self, since=0):
        for proc in self.processes[since:]:
            if proc.poll() is None:
                proc.kill()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    pass

    def wine_sync(self, *argv, timeout=60):
        return subprocess.run(["wine", *argv], stdin=subprocess.DEVNULL, capture_output=True,
                              env=self.quiet_env, timeout=timeout)

    # -- the probe ---------------------------------------------------------

    def probe(self, *args, timeout=30):
        try:
            done = subprocess.run(["wine", self.args.window_probe, *args], stdin=subprocess.DEVNULL,
                                  capture_output=True, env=self.quiet_env, timeout=timeout)
        except subprocess.TimeoutExpired:
            return {"found": "0", "error": "probe timed out"}
        facts = {}
        for line in done.stdout.decode("utf-8", "replace").splitlines():
            key, sep, value = line.rstrip("\r").partition("=")
            if sep:
                facts[key] = value
        return facts

    def window(self, *args):
        facts = self.probe(*args)
        return facts if facts.get("found") == "1" else None

    def status_text(self):
        facts = self.window()
        return facts.get(f"child.{STATUS_ID}.text") if facts else None

    def wait_status(self, text, timeout=8):
        return wait_for(lambda: self.status_text() == text, timeout, interval=0.05)

    # -- the counting window -----------------------------------------------

    def counts(self):
        try:
            with open(self.counts_file, encoding="ascii") as f:
                text = f.read()
        except OSError:
            return None
        facts = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
        if facts.get("end") != "1":
            return None
        result = {k: int(v) for k, v in facts.items() if k not in ("press_ms",) and v.isdigit()}
        result["press_ms"] = [int(v) for v in facts.get("press_ms", "").split(",") if v]
        return result

    def wait_presses(self, at_least, timeout):
        return wait_for(lambda: (c := self.counts()) and c["down"] >= at_least and c, timeout, interval=0.05)

    def settled_counts(self, timeout=2):
        """Counts at a moment when no press is waiting for its release."""
        return wait_for(lambda: (c := self.counts()) and not c["held"] and c, timeout, interval=0.02)

    # -- X input -----------------------------------------------------------

    def xdotool(self, *args, timeout=10):
        try:
            return subprocess.run(["xdotool", *[str(a) for a in args]], capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired as error:
            raise StepError(f"xdotool {' '.join(str(a) for a in args)} hung") from error

    def pointer(self):
        out = self.xdotool("getmouselocation").stdout.decode()
        m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
        return (int(m.group(1)), int(m.group(2))) if m else None

    def move(self, point, settle=0.3, tries=4):
        # While clicking is on, each tick puts the cursor back where it read
        # it; a tick that read it just before our move undoes the move. Move
        # until the pointer stays.
        for attempt in range(tries):
            self.xdotool("mousemove", point[0], point[1])
            time.sleep(settle)
            if self.pointer() == tuple(point):
                if attempt:
                    log(f"pointer was put back {attempt} time(s) before it stayed at {point}")
                return
        raise StepError(f"the pointer does not stay at {point}: it is at {self.pointer()}")

    def click(self, point):
        self.move(point)
        self.xdotool("click", "1")

    def where(self):
        """What to say when clicks do not arrive."""
        facts = self.probe()
        return (f"X pointer {self.pointer()}, Wine cursor {facts.get('cursor')}, "
                f"status {facts.get(f'child.{STATUS_ID}.text')!r}, counts {self.counts()}")

    def focus_clicker(self):
        # Without a window manager nobody moves the X keyboard focus when a
        # window is clicked: Wine activates the window, but keys still go to
        # the X window that had the focus. Do what the window manager would.
        found = wait_for(lambda: self.xdotool("search", "--onlyvisible", "--name", "ByPellorin").stdout.split(),
                         timeout=5, interval=0.1)
        if not found:
            raise StepError("no X window titled ...ByPellorin")
        self.xdotool("windowfocus", "--sync", found[0].decode())

    def type_delay(self, facts, text, tries=3):
        edit = centre(parse_rect(facts[f"child.{EDIT_ID}.rect"]))
        for attempt in range(tries):
            self.focus_clicker()
            self.click(edit)
            # Keys go to the thread of the active window. While clicking is
            # on, the clicker's own clicks on the target make the target
            # active; ours on the box must have made the clicker active again.
            if not wait_for(lambda: (w := self.window()) and w.get("foreground") == "1", timeout=3):
                log("the clicker did not become the active window")
            # Empty the box first: End, then more backspaces than it holds.
            self.xdotool("key", "--delay", "20", "End", *["BackSpace"] * 8)
            if text:
                self.xdotool("type", "--delay", "30", text)
            if wait_for(lambda: (w := self.window()) and w.get(f"child.{EDIT_ID}.text") == text, timeout=3):
                if attempt:
                    log(f"typing {text!r} took {attempt + 1} tries")
                return True
        return False

    def screenshot(self, rect, path):
        x, y, right, bottom = rect
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{right - x}x{bottom - y}+{x}+{y}",
                        "+repage", path], check=True, capture_output=True, timeout=30)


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


def check_relay_trace(h, report):
    trace = os.path.join(h.work, "relay.log")
    env = dict(h.quiet_env, WINEDEBUG="+relay")
    clicker = h.spawn(h.args.clicker, env=env, stderr_path=trace)
    facts = h.window("--wait", "30", "--close-box")
    if not facts:
        raise StepError("the traced clicker's window did not open")
    if not h.type_delay(facts, "100"):
        raise StepError("typing 100 did not reach the traced clicker's delay box")
    start = centre(parse_rect(facts[f"child.{START_ID}.rect"]))
    stop = centre(parse_rect(facts[f"child.{STOP_ID}.rect"]))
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
    parser.add_argument("--screenshot", default=os.environ.get("CLICKER_SCREENSHOT"))
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()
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
    # that its close box exists; relay tracing is narrowed to the clicking calls.
    reg = os.path.join(h.work, "e2e.reg")
    with open(reg, "w", encoding="ascii") as f:
        f.write("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n\"Decorated\"=\"N\"\n\n"
                "[HKEY_CURRENT_USER\\Software\\Wine\\Debug]\n"
                "\"RelayInclude\"=\"user32.GetCursorPos;user32.SetCursorPos;user32.mouse_event\"\n")
    h.wine_sync("regedit", "/S", windows_path(reg))

    if os.path.exists(h.counts_file):
        os.remove(h.counts_file)
    h.spawn(h.args.click_target, windows_path(h.counts_file), *[str(v) for v in TARGET_RECT])
    if not wait_for(h.counts, timeout=20):
        raise StepError("click_target did not start")

    sessions = [("first session", first_session), ("traced session", check_relay_trace),
                ("working folder session", check_working_folder)]
    for name, session in sessions:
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
    clicker = h.spawn(h.args.clicker, stderr_path=os.path.join(h.work, "clicker.log"))
    facts = h.window("--wait", "30", "--close-box")
    if not facts:
        raise StepError(f"the window did not open (process {'running' if clicker.poll() is None else 'ended'})")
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


if __name__ == "__main__":
    sys.exit(main())
