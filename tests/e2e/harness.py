"""What the end-to-end scripts share: the clicker's facts and the desk they
work on, the report of checks, and the harness that starts Wine programs,
drives X input with xdotool and asks window_probe.exe what it sees.
"""

import os
import re
import subprocess
import time

TITLE = "鼠标连点器ByPellorin"
STATUS_ON = "当前状态：开启"
STATUS_OFF = "当前状态：关闭"
START_ID, STOP_ID, EDIT_ID, STATUS_ID = 100, 110, 120, 150

# Where the counting window sits (x, y, width, height): clear of the centred
# clicker on any screen of 640 x 480 or more.
TARGET_RECT = (20, 20, 200, 120)
TARGET_POINT = (TARGET_RECT[0] + TARGET_RECT[2] // 2, TARGET_RECT[1] + TARGET_RECT[3] // 2)

# The clicker's global hotkeys, the identifiers it registers them under, and
# two keys that nobody takes.
VK_F5, VK_F6, VK_F7, VK_F8 = 116, 117, 118, 119
HOTKEY_START, HOTKEY_STOP = 33001, 33002
# click_target's X window, by its title.
TARGET_TITLE = "^click target$"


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


def read_key_values(path):
    """The key=value lines of a file that our helpers replace whole, or None before the first."""
    try:
        with open(path, encoding="ascii") as f:
            text = f.read()
    except OSError:
        return None
    facts = dict(line.split("=", 1) for line in text.splitlines() if "=" in line)
    return facts if facts.get("end") == "1" else None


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

    def open_clicker(self, log_name, *probe_args, env=None, delay=None, what="the clicker"):
        """Starts the clicker, its error output to log_name in the work folder, waits for its window (probed
        with probe_args too) and types the delay if one is given. The process and the window's facts."""
        proc = self.spawn(self.args.clicker, env=env, stderr_path=os.path.join(self.work, log_name))
        facts = self.window("--wait", "30", *probe_args)
        if not facts:
            raise StepError(f"{what}'s window did not open (process {'running' if proc.poll() is None else 'ended'})")
        if delay is not None and not self.type_delay(facts, delay):
            raise StepError(f"typing {delay!r} did not reach {what}'s delay box")
        return proc, facts

    def status_text(self, *select):
        """select: probe arguments that pick one clicker, such as --hwnd H; none for the topmost."""
        facts = self.window(*select)
        return facts.get(f"child.{STATUS_ID}.text") if facts else None

    def wait_status(self, text, timeout=8, select=()):
        return wait_for(lambda: self.status_text(*select) == text, timeout, interval=0.05)

    # -- the counting window -----------------------------------------------

    def counts(self):
        facts = read_key_values(self.counts_file)
        if not facts:
            return None
        result = {k: int(v) for k, v in facts.items() if k not in ("press_ms", "keys") and v.isdigit()}
        result["press_ms"] = [int(v) for v in facts.get("press_ms", "").split(",") if v]
        result["keys"] = [v for v in facts.get("keys", "").split(",") if v]
        return result

    def key_mark(self):
        return len(self.counts()["keys"])

    def keys_up_to_marker(self, mark):
        """The keys click_target got since mark, up to an F7 pressed now.

        Keys reach a program in the order they were pressed, so once the F7
        is there, every key pressed before it that was going to arrive has.
        """
        self.xdotool("key", "F7")
        got = wait_for(lambda: (c := self.counts()) and str(VK_F7) in c["keys"][mark:] and c["keys"][mark:],
                       timeout=5, interval=0.05)
        if not got:
            raise StepError(f"F7 did not reach click_target; it got {self.counts()['keys'][mark:]}")
        return got[:got.index(str(VK_F7))]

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
        counts = {k: v for k, v in (self.counts() or {}).items() if k in ("down", "up", "held")}
        return (f"X pointer {self.pointer()}, Wine cursor {facts.get('cursor')}, "
                f"status {facts.get(f'child.{STATUS_ID}.text')!r}, counts {counts}")

    def x_windows(self, title):
        """Visible X windows whose title matches, as xdotool's ids."""
        return [w.decode() for w in self.xdotool("search", "--onlyvisible", "--name", title).stdout.split()]

    def focus_x_window(self, title):
        # Without a window manager nobody moves the X keyboard focus when a
        # window is clicked: Wine activates the window, but keys still go to
        # the X window that had the focus. Do what the window manager would.
        found = wait_for(lambda: self.x_windows(title), timeout=5, interval=0.1)
        if not found:
            raise StepError(f"no X window titled {title}")
        self.xdotool("windowfocus", "--sync", found[0])

    def focus_clicker(self, x_window=None):
        if x_window:
            self.xdotool("windowfocus", "--sync", x_window)
        else:
            self.focus_x_window("ByPellorin")

    def type_delay(self, facts, text, tries=3, select=(), x_window=None):
        """select and x_window pick one of several clickers: probe arguments and its X window."""
        edit = centre(parse_rect(facts[f"child.{EDIT_ID}.rect"]))
        for attempt in range(tries):
            self.focus_clicker(x_window)
            self.click(edit)
            # Keys go to the thread of the active window. While clicking is
            # on, the clicker's own clicks on the target make the target
            # active; ours on the box must have made the clicker active again.
            if not wait_for(lambda: (w := self.window(*select)) and w.get("foreground") == "1", timeout=3):
                log("the clicker did not become the active window")
            # Empty the box first: End, then more backspaces than it holds.
            self.xdotool("key", "--delay", "20", "End", *["BackSpace"] * 8)
            if text:
                self.xdotool("type", "--delay", "30", text)
            if wait_for(lambda: (w := self.window(*select)) and w.get(f"child.{EDIT_ID}.text") == text, timeout=3):
                if attempt:
                    log(f"typing {text!r} took {attempt + 1} tries")
                return True
        return False

    def put_target_in_front(self):
        """Makes click_target the active window with the X keyboard focus, the pointer on it."""
        # A click activates it under Wine, as on Windows; the X focus is ours
        # to move, there being no window manager.
        self.click(TARGET_POINT)
        self.focus_x_window(TARGET_TITLE)
        if not wait_for(lambda: self.probe("--class", "ClickTargetWindow").get("foreground") == "1", timeout=3):
            raise StepError("click_target did not become the active window")

    def close_program(self, proc, *select, timeout=10):
        """Closes a window of ours by WM_CLOSE and waits for its process to end."""
        facts = self.probe(*select, "--close")
        if facts.get("close_posted") != "1":
            raise StepError(f"no window to close ({' '.join(select)})")
        try:
            code = proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise StepError(f"WM_CLOSE did not end the program of {' '.join(select) or 'the clicker'}") from None
        if code != 0:
            raise StepError(f"WM_CLOSE ended the program of {' '.join(select) or 'the clicker'} with {code}")

    def screenshot(self, rect, path):
        x, y, right, bottom = rect
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{right - x}x{bottom - y}+{x}+{y}",
                        "+repage", path], check=True, capture_output=True, timeout=30)
