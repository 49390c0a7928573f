"""What the native end-to-end scripts share: the clicker's facts, a desk of
their own (an Xvfb display and a D-Bus session bus with the accessibility
bus behind it), the programs started there, X input through xdotool and the
counts file of x11_click_target. The native counterpart of
tests/e2e/harness.py, whose Report, wait_for, log, StepError and counts
file reader it shares.

The readers of what is on the display are modules of their own, so that a
script takes only what it uses: atspi_tree (widgets through AT-SPI),
screen_pixels (screenshots), window_props (X window properties) and
resource_sample (X resources and memory of a process).

A Session sets DISPLAY and DBUS_SESSION_BUS_ADDRESS in os.environ: the
programs it starts, xdotool and the AT-SPI reader of this process all find
the desk there. One session per process, then: libatspi binds to the bus it
first finds and keeps it.

Runs on Debian's /usr/bin/python3 (the AT-SPI reader needs its pyatspi).
"""

import ctypes
import os
import re
import runpy
import signal
import subprocess

import window_props

# -- what the Wine harness already has -------------------------------------

# Loaded by path: both files are called harness.py.
_wine = runpy.run_path(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "harness.py"))
Report, StepError, log, wait_for, read_key_values = (
    _wine[name] for name in ("Report", "StepError", "log", "wait_for", "read_key_values"))

# -- the clicker's facts -----------------------------------------------------

TITLE = _wine["TITLE"]
STATUS_ON, STATUS_OFF = _wine["STATUS_ON"], _wine["STATUS_OFF"]
HINT = "1秒=1000毫秒"
# Where each widget sits in the window's content area: x, y, width, height.
RECTS = {
    "delay_label": (8, 16, 32, 24),
    "delay_entry": (48, 16, 64, 24),
    "ms_label": (120, 16, 32, 24),
    "status_label": (40, 48, 88, 16),
    "hint_label": (48, 72, 72, 16),
    "start_button": (8, 96, 56, 24),
    "stop_button": (104, 96, 56, 24),
}
TEXTS = {"delay_label": "延迟：", "ms_label": "毫秒", "hint_label": HINT,
         "start_button": "开始(F5)", "stop_button": "停止(F6)"}
# The skin's outline around each button.
BUTTON_OUTLINE = (0, 60, 115)

# x11_click_target's window, by its title (xdotool search takes a regex).
TARGET_TITLE = "^click target$"
# Keys that x11_click_target notes but that only hold a modifier.
MODIFIER_KEYSYMS = frozenset({"Control_L", "Control_R", "Shift_L", "Shift_R", "Alt_L", "Alt_R", "Super_L",
                              "Super_R", "Meta_L", "Meta_R", "Caps_Lock", "Num_Lock", "ISO_Level3_Shift"})

OUR_DISPLAYS = range(60, 70)  # :60 to :69 are this project's; other numbers belong to others


# -- the desk ----------------------------------------------------------------

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def _die_with_us():
    """Run in a child before it starts: SIGTERM when this process ends, however it ends (SIGKILL included).

    The kernel sends it when the thread that started the child ends: start programs from the main thread.
    """
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def display_answers(display):
    """Whether an X server answers on display (":N")."""
    try:
        done = subprocess.run(["xdpyinfo", "-display", display], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        return False
    return done.returncode == 0


def _display_taken(number):
    lock = f"/tmp/.X{number}-lock"
    if os.path.exists(f"/tmp/.X11-unix/X{number}"):
        return True
    try:
        with open(lock) as f:
            os.kill(int(f.read().strip()), 0)
        return True
    except (OSError, ValueError):
        return False  # no lock, or its server is gone (Xvfb takes over a stale lock)


class Session:
    """An Xvfb display and a D-Bus session bus of our own, and every program started in them.

    with Session(work_dir) as s: ...   starts Xvfb on the first free display of :60-:69 (or on display=":N",
    or uses the server that already answers there), then a D-Bus session bus whose activated services (the
    accessibility bus launcher and the AT-SPI registry) see that display. On the way out every program
    spawned here is ended, then the bus with the services it started, then Xvfb if we started it.
    """

    def __init__(self, work_dir, display=None, screen="1024x768x24"):
        self.work = os.path.abspath(work_dir)
        self.display = display
        self.screen = screen
        self.processes = []
        self._xvfb = None
        self._bus = None

    def __enter__(self):
        # A SIGTERM (a test runner giving up) ends the with block like an error does: everything started here
        # is still ended on the way out.
        if signal.getsignal(signal.SIGTERM) is signal.SIG_DFL:
            signal.signal(signal.SIGTERM, _exit_on_sigterm)
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def start(self):
        os.makedirs(self.work, exist_ok=True)
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        os.chmod(runtime, 0o700)
        # GTK and the accessibility bus want a private runtime folder; ours is thrown away with the work folder.
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ["GDK_BACKEND"] = "x11"
        os.environ.pop("NO_AT_BRIDGE", None)     # either would keep GTK off the accessibility bus
        os.environ.pop("GTK_A11Y", None)
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)  # another desk's bus
        self._start_display()
        os.environ["DISPLAY"] = self.display
        self._start_bus()
        log(f"session: display {self.display}, bus {os.environ['DBUS_SESSION_BUS_ADDRESS']}")

    def _start_display(self):
        if self.display and display_answers(self.display):
            return  # someone else's server: used, never ended
        numbers = [int(self.display.lstrip(":"))] if self.display else [n for n in OUR_DISPLAYS
                                                                       if not _display_taken(n)]
        for number in numbers:
            display = f":{number}"
            log_file = open(os.path.join(self.work, f"xvfb{number}.log"), "wb")
            # -noreset: the server keeps its state when the last client leaves, as between two steps.
            xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
                                    stdin=subprocess.DEVNULL, stdout=log_file, stderr=log_file,
                                    preexec_fn=_die_with_us)
            log_file.close()
            if wait_for(lambda: xvfb.poll() is not None or display_answers(display), timeout=20) and \
                    xvfb.poll() is None:
                self._xvfb, self.display = xvfb, display
                return
            if xvfb.poll() is None:
                xvfb.kill()
            xvfb.wait()
            log(f"Xvfb did not start on {display}; trying the next")
        raise StepError(f"no free display among :{OUR_DISPLAYS.start}-:{OUR_DISPLAYS.stop - 1} for Xvfb")

    def _start_bus(self):
        # A process group of its own: the services the bus starts on demand (at-spi-bus-launcher, its bus and
        # at-spi2-registryd) stay in it, and the group ends with the session. Should this process be killed
        # outright, the bus still ends with it, and those services end when their bus goes.
        with open(os.path.join(self.work, "dbus.log"), "wb") as log_file:
            self._bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=log_file,
                                         start_new_session=True, env=dict(os.environ, DISPLAY=self.display),
                                         preexec_fn=_die_with_us)
        address = self._bus.stdout.readline().decode().strip()
        if not address:
            raise StepError("dbus-daemon gave no address")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address

    def close(self):
        self.end_all()
        if self._bus:
            _end_group(self._bus)
            self._bus = None
        if self._xvfb:
            self._xvfb.terminate()
            try:
                self._xvfb.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._xvfb.kill()
                self._xvfb.wait()
            self._xvfb = None

    # -- programs ------------------------------------------------------------

    def spawn(self, argv, name=None, env=None):
        """Starts argv with its output to NAME.out and NAME.err in the work folder; ended with the session."""
        name = name or os.path.basename(argv[0])
        out = open(os.path.join(self.work, f"{name}.out"), "wb")
        err = open(os.path.join(self.work, f"{name}.err"), "wb")
        proc = subprocess.Popen([str(a) for a in argv], stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                env=env, start_new_session=True, preexec_fn=_die_with_us)
        out.close()
        err.close()
        proc.output_path = os.path.join(self.work, f"{name}.out")
        self.processes.append(proc)
        return proc

    def end(self, proc, timeout=5):
        """SIGTERM, then SIGKILL if it has not ended in timeout seconds; its exit code."""
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=timeout)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        return proc.returncode

    def end_all(self):
        for proc in reversed(self.processes):
            self.end(proc)
        self.processes = []


def _exit_on_sigterm(signum, frame):
    raise SystemExit(128 + signum)


def _end_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    # What the bus started may outlive it by a moment; the group is ours to end all the same.
    if wait_for(lambda: not _group_alive(proc.pid), timeout=5) is None:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def _group_alive(pgid):
    try:
        os.killpg(pgid, 0)
        return True
    except ProcessLookupError:
        return False


def output_lines(proc):
    """What a spawned program has written to its standard output so far, as lines."""
    try:
        with open(proc.output_path, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
    except OSError:
        return []


# -- X input through xdotool -----------------------------------------------

def xdotool(*args, timeout=10):
    try:
        return subprocess.run(["xdotool", *[str(a) for a in args]], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired as error:
        raise StepError(f"xdotool {' '.join(str(a) for a in args)} hung") from error


def pointer():
    """Where the pointer is, in root coordinates."""
    out = xdotool("getmouselocation").stdout.decode()
    m = re.search(r"x:(-?\d+) y:(-?\d+)", out)
    return (int(m.group(1)), int(m.group(2))) if m else None


def move(x, y):
    # --sync waits for the pointer to move, which it never does when it is there already.
    if pointer() != (x, y):
        xdotool("mousemove", "--sync", x, y)


def click(x=None, y=None, button=1, repeat=1):
    """Clicks button (press and release) at x, y, or where the pointer is."""
    if x is not None:
        move(x, y)
    xdotool("click", "--repeat", repeat, button)


def key(*keys, window=None, delay_ms=30):
    """Presses and releases each key in turn, as xdotool names them: "F5", "ctrl+F5", "shift+a".

    window: an X window id to send to with XSendEvent instead of real input. Most programs, GTK's included,
    ignore synthetic key events, so leave it out unless that is the point.
    """
    xdotool("key", *(["--window", window] if window else []), "--delay", delay_ms, *keys)


def type_text(text, delay_ms=30):
    """Types text to the window with the keyboard focus, full-width and other Unicode included ("１．５ｅ２")."""
    bind_keysyms(text)
    # "--": a text that starts with "-" ("-100") is text, not an option of xdotool's.
    done = xdotool("type", "--delay", delay_ms, "--", text)
    if done.returncode != 0:
        raise StepError(f"xdotool could not type {text!r}: {done.stderr.decode(errors='replace').strip()}")


def bind_keysyms(text):
    """Gives each character of text beyond ASCII that the keymap lacks a keycode of its own, for the session.

    xdotool types such a character by binding it to a spare keycode, pressing that key and restoring the
    keymap at once. A receiver that fetches the new keymap only when it comes to the change (GTK does) may
    fetch it after the restore and lose the character: on a busy machine, about one text in ten. Bound here
    beforehand, nothing changes the keymap while the keys are typed.
    """
    keymap = subprocess.run(["xmodmap", "-pke"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            timeout=30).stdout
    present, free = set(), []
    for line in keymap.splitlines():
        head, _, keysyms = line.partition("=")
        present.update(keysyms.split())
        if not keysyms.split() and int(head.split()[1]) > 8:
            free.append(int(head.split()[1]))
    wanted = sorted({c for c in text if ord(c) > 0x7E and f"U{ord(c):04X}" not in present})
    if not wanted:
        return
    if len(wanted) >= len(free):  # one keycode stays free for xdotool's own use
        raise StepError(f"no spare keycodes for {''.join(wanted)!r}")
    bindings = [arg for c in wanted for arg in ("-e", f"keycode {free.pop()} = 0x{0x1000000 + ord(c):x}")]
    done = subprocess.run(["xmodmap", *bindings], stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
    if done.returncode != 0:
        raise StepError(f"xmodmap could not bind {''.join(wanted)!r}: {done.stderr.decode().strip()}")


def search(title, visible=True):
    """X windows whose title (WM_NAME or _NET_WM_NAME) matches the regular expression title, as ids."""
    args = ["search", *(["--onlyvisible"] if visible else []), "--name", title]
    return [int(w) for w in xdotool(*args).stdout.split()]


def wait_window(title, timeout=20):
    """The first visible X window whose title matches, once there is one; StepError if none comes."""
    found = wait_for(lambda: search(title), timeout=timeout, interval=0.1)
    if not found:
        raise StepError(f"no X window titled {title!r} within {timeout} s")
    return found[0]


# (x, y, width, height) of a window's inside on the root; window_props has the rest of what X knows of it.
window_geometry = window_props.geometry


def focus(window):
    """Gives window the X keyboard focus. No window manager does it on our display, not even on a click."""
    xdotool("windowfocus", "--sync", window)


def focused_window():
    out = xdotool("getwindowfocus").stdout.split()
    return int(out[0]) if out else None


# -- closing a window as a window manager's close button does -----------------

# Xlib's XClientMessageEvent, and XEvent, the union of every event, 24 longs long.
class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("client", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33


def close_window(window):
    """Sends window WM_PROTOCOLS / WM_DELETE_WINDOW, what a window manager's close button sends.

    (xdotool windowclose destroys the window from outside instead, which is
    not a close the program is asked for.)
    """
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise StepError("could not open the display to send WM_DELETE_WINDOW")
    try:
        event = _Event()
        event.client.type = _CLIENT_MESSAGE
        event.client.window = int(window)
        event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.client.data[1] = 0  # CurrentTime
        x.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
        x.XSync(display, 0)
    finally:
        x.XCloseDisplay(display)


# -- x11_click_target's counts -----------------------------------------------

def read_counts(path):
    """The counts file as numbers and lists, or None before the target has written it whole."""
    facts = read_key_values(path)
    if not facts:
        return None
    lists = ("press_ms", "keys", "other_buttons")
    counts = {k: int(v) for k, v in facts.items() if k not in lists and v.isdigit()}
    counts["press_ms"] = [int(v) for v in facts.get("press_ms", "").split(",") if v]
    counts["other_buttons"] = [int(v) for v in facts.get("other_buttons", "").split(",") if v]
    counts["keys"] = [v for v in facts.get("keys", "").split(",") if v]
    return counts


def wait_counts(path, predicate, timeout=5):
    """The first counts for which predicate(counts) holds, or None at the deadline."""
    return wait_for(lambda: (c := read_counts(path)) and predicate(c) and c, timeout, interval=0.05)


def without_modifier_keys(keys):
    """keys less the presses of modifier keys themselves ("Control_L", and "ctrl+Shift_L" in ctrl+shift+x)."""
    return [k for k in keys if k.rsplit("+", 1)[-1] not in MODIFIER_KEYSYMS]


def keys_up_to_marker(path, mark, marker="F7", timeout=5):
    """The keys the target got since mark (a length of its key list), up to a marker key pressed now.

    Keys reach a window in the order they were pressed, so once the marker is there, every key pressed
    before it that was going to arrive has. The marker must reach the target: give it the focus first.
    """
    key(marker)
    got = wait_counts(path, lambda c: marker in c["keys"][mark:], timeout=timeout)
    if not got:
        raise StepError(f"{marker} did not reach the click target; it got {(read_counts(path) or {}).get('keys')}")
    since = got["keys"][mark:]
    return since[:since.index(marker)]
