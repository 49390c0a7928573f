"""GDI objects and device contexts that clicker.exe takes and never gives back.

The real pointer and keyboard put the skinned controls through thousands of
looks (hover, focus, press, repaint) while Wine's relay trace records the
calls that create, get, delete and release these things. Only the calls that
clicker.exe's own code makes count: the system's DLLs create and free
objects of their own through the same functions, and a relay line names its
caller by its return address. Each handle a creation returns is paired with
its deletion; whatever is left over when the clicker is idle again leaked.
"""

import collections
import os
import re
import struct
import time

from harness import EDIT_ID, START_ID, STATUS_OFF, STOP_ID, TARGET_POINT, StepError, centre, log, \
    parse_rect, windows_path

# What gives a thing back, by what it is: (module, function, index of the
# argument that names the thing).
RELEASERS = {
    "object": ("gdi32", "DeleteObject", 0),
    "DC of its own": ("gdi32", "DeleteDC", 0),
    "window DC": ("user32", "ReleaseDC", 1),
    "paint": ("user32", "EndPaint", 0),  # by window: EndPaint does not name the DC
    "icon": ("user32", "DestroyIcon", 0),
}
# What takes one: function -> (module, what, which argument names it, None
# for the returned handle). Functions that the program does not call cost
# nothing in the trace, and a later use of one of them is counted too.
TAKERS = {
    **{name: ("gdi32", "object", None) for name in (
        "CreateSolidBrush", "CreateBrushIndirect", "CreateHatchBrush", "CreatePatternBrush",
        "CreateDIBPatternBrushPt", "CreatePen", "CreatePenIndirect", "ExtCreatePen", "CreateCompatibleBitmap",
        "CreateBitmap", "CreateBitmapIndirect", "CreateDIBitmap", "CreateDIBSection", "CreateRectRgn",
        "CreateRectRgnIndirect", "CreateRoundRectRgn", "CreateEllipticRgn", "CreatePolygonRgn", "ExtCreateRegion",
        "CreateFontA", "CreateFontIndirectA", "CreatePalette")},
    "CreateCompatibleDC": ("gdi32", "DC of its own", None),
    "CreateDCA": ("gdi32", "DC of its own", None),
    "GetDC": ("user32", "window DC", None),
    "GetWindowDC": ("user32", "window DC", None),
    "GetDCEx": ("user32", "window DC", None),
    "BeginPaint": ("user32", "paint", 0),
    "LoadImageA": ("user32", "icon", None),
    "LoadIconA": ("user32", "icon", None),
    "CreateIconIndirect": ("user32", "icon", None),
}
RELEASED_BY = {function: kind for kind, (_, function, _) in RELEASERS.items()}
# Things the program keeps for its whole run, and is expected to hold once
# idle: its icon, loaded at both sizes.
KEPT = {"LoadImageA": 2}

# A string argument shows as its address and then its text.
HEX = re.compile(r"[0-9a-f]+")
RELAY = re.compile(r"^([0-9a-f]+):(Call|Ret)\s+(\w+)\.(\w+)\(([^)]*)\)(?: retval=([0-9a-f]+))? ret=([0-9a-f]+)")


def relay_include():
    functions = [f"{module}.{name}" for name, (module, _, _) in TAKERS.items()]
    functions += [f"{module}.{name}" for module, name, _ in RELEASERS.values()]
    return ";".join(functions)


def image_range(exe):
    """[base, end) of the exe's image as its PE header gives it."""
    with open(exe, "rb") as f:
        head = f.read(4096)
    pe = struct.unpack_from("<I", head, 0x3C)[0]
    if head[pe:pe + 4] != b"PE\0\0":
        raise StepError(f"{exe} has no PE header")
    optional = pe + 24
    if struct.unpack_from("<H", head, optional)[0] != 0x10B:
        raise StepError(f"{exe} is no 32-bit image")
    base = struct.unpack_from("<I", head, optional + 28)[0]
    size = struct.unpack_from("<I", head, optional + 56)[0]
    return base, base + size


class Ledger:
    """What the program took and gave back, by the function that took it."""

    def __init__(self):
        self.taken = collections.Counter()
        self.given_back = collections.Counter()
        self.failed = collections.Counter()  # calls that gave no handle, or refused to give one back
        self.strays = collections.Counter()  # gave back what it had not taken
        self.release_calls = collections.Counter()
        self.held = collections.defaultdict(list)  # (kind, handle) -> taking functions, latest last

    def take(self, function, args, retval):
        _, kind, by_arg = TAKERS[function]
        handle = retval if by_arg is None else args[by_arg]
        if retval == 0:
            self.failed[function] += 1
            return
        self.taken[function] += 1
        self.held[(kind, handle)].append(function)

    def give_back(self, function, args, retval):
        kind = RELEASED_BY[function]
        key = (kind, args[RELEASERS[kind][2]])
        self.release_calls[function] += 1
        if retval == 0:
            self.failed[function] += 1
            return
        if not self.held.get(key):
            self.strays[function] += 1
            return
        self.given_back[self.held[key].pop()] += 1
        if not self.held[key]:
            del self.held[key]

    def outstanding(self):
        left = collections.Counter()
        for functions in self.held.values():
            left.update(functions)
        return left

    def table(self):
        left = self.outstanding()
        lines = [f"    {name:24} taken {self.taken[name]:6}  given back {self.given_back[name]:6}  "
                 f"outstanding {left[name]:3}" + (f"  failed {self.failed[name]}" if self.failed[name] else "")
                 for name in sorted(set(self.taken) | {n for n in self.failed if n in TAKERS},
                                    key=lambda n: (TAKERS[n][1], n))]
        lines += [f"    {name:24} called {count:6}" + (f"  failed {self.failed[name]}" if self.failed[name] else "")
                  + (f"  on {self.strays[name]} handles not taken" if self.strays[name] else "")
                  for name, count in sorted(self.release_calls.items())]
        return "\n".join(lines)


def read_ledger(trace_path, image, upto=None):
    """The ledger of the calls made from inside image, from the trace's first upto bytes (all: None)."""
    ledger = Ledger()
    pending = collections.defaultdict(list)  # (thread, function, return address) -> argument lists
    with open(trace_path, "rb") as f:
        data = f.read() if upto is None else f.read(upto)
    for raw in data.decode("utf-8", "replace").splitlines():
        m = RELAY.match(raw)
        if not m:
            continue
        thread, kind, _, function, args, retval, ret = m.groups()
        if function not in TAKERS and function not in RELEASED_BY:
            continue
        if not image[0] <= int(ret, 16) < image[1]:
            continue
        key = (thread, function, ret)
        if kind == "Call":
            pending[key].append([int(v.group(), 16) if (v := HEX.match(a)) else None for a in args.split(",")])
            continue
        if not pending[key]:
            continue
        call_args = pending[key].pop()
        if function in TAKERS:
            ledger.take(function, call_args, int(retval, 16))
        else:
            ledger.give_back(function, call_args, int(retval, 16))
    return ledger


def quiet_trace(path, still=1.0, timeout=30):
    """The trace's size once it has not grown for still seconds: the traced program is idle."""
    last, since = -1, time.monotonic()
    deadline = since + timeout
    while time.monotonic() < deadline:
        size = os.path.getsize(path)
        if size != last:
            last, since = size, time.monotonic()
        elif time.monotonic() - since >= still:
            return size
        time.sleep(0.1)
    raise StepError(f"the relay trace still grows after {timeout} s")


# How much of each the session drives: some 7000 paints in about 17 s
# under the trace, 40 MB of it.
HOVER_ROUNDS = 600  # 开始, 停止, the delay box: 3 hovers a round
TABS = 600
PRESSES = 300
REDRAWS = 200  # of every child


def drive(h, facts):
    """Hover, focus, press and repaint cycles through the real pointer and keyboard; returns timings."""
    start = centre(parse_rect(facts[f"child.{START_ID}.rect"]))
    stop = centre(parse_rect(facts[f"child.{STOP_ID}.rect"]))
    edit = centre(parse_rect(facts[f"child.{EDIT_ID}.rect"]))
    timings = {}

    # From one control straight onto the next: the tracking of the new one
    # ends the old one's at once, so each move is a leave and an enter.
    t = time.monotonic()
    moves = []
    for _ in range(HOVER_ROUNDS):
        for point in (start, stop, edit):
            moves += ["mousemove", point[0], point[1], "sleep", "0.004"]
    h.xdotool(*moves, "mousemove", *TARGET_POINT, timeout=120)
    timings["hover"] = time.monotonic() - t

    t = time.monotonic()
    h.focus_clicker()
    h.xdotool("key", "--delay", "4", *["Tab"] * TABS, timeout=120)
    timings["Tab"] = time.monotonic() - t

    # Clicks of 停止 do nothing while the clicking is off.
    t = time.monotonic()
    h.xdotool("mousemove", *stop, "click", "--repeat", PRESSES, "--delay", "8", "1", "mousemove", *TARGET_POINT,
              timeout=120)
    timings["press"] = time.monotonic() - t

    t = time.monotonic()
    redrawn = h.probe("--redraw", str(REDRAWS), timeout=120).get("redrawn")
    timings["redraw"] = time.monotonic() - t
    if redrawn is None or int(redrawn) < REDRAWS:
        raise StepError(f"the probe redrew {redrawn} times")
    return timings


def gdi_leak_session(h, report):
    reg = os.path.join(h.work, "gdi-leaks.reg")
    with open(reg, "w", encoding="ascii") as f:
        f.write(f"REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Wine\\Debug]\n\"RelayInclude\"=\"{relay_include()}\"\n")
    h.wine_sync("regedit", "/S", windows_path(reg))

    trace = os.path.join(h.work, "gdi-relay.log")
    image = image_range(h.args.clicker)
    clicker, facts = h.open_clicker(os.path.basename(trace), env=dict(h.quiet_env, WINEDEBUG="+relay"),
                                    what="the traced clicker")
    h.move(TARGET_POINT)
    opened = read_ledger(trace, image, quiet_trace(trace))

    t0 = time.monotonic()
    timings = drive(h, facts)
    size = quiet_trace(trace)
    timings["settling"] = time.monotonic() - t0 - sum(timings.values())
    idle = read_ledger(trace, image, size)
    status = h.status_text()
    if status != STATUS_OFF:
        raise StepError(f"the clicker is not off after the cycles: {status!r}")
    log(f"cycles took {time.monotonic() - t0:.1f} s ("
        + ", ".join(f"{name} {s:.1f} s" for name, s in timings.items()) + f"); trace {size / 1e6:.1f} MB")

    since = collections.Counter(idle.taken)
    since.subtract(opened.taken)
    paints = since["BeginPaint"]
    print(f"  what clicker.exe took and gave back, its image at {image[0]:#x}..{image[1]:#x}, "
          f"by the time it was idle after the cycles:\n{idle.table()}", flush=True)
    # The cycles must have made the program paint, or nothing was tested.
    report.check("l. the cycles made the skin paint thousands of times",
                 paints >= 2000 and since["CreateCompatibleDC"] >= 1000 and since["GetWindowDC"] >= 100,
                 f"since the window opened: {paints} paints, {since['CreateCompatibleDC']} off-screen buffers, "
                 f"{since['CreateSolidBrush']} brushes, {since['GetWindowDC']} frames drawn through GetWindowDC")
    left = idle.outstanding()
    kept = {name: left[name] for name in KEPT}
    leaked = {name: count for name, count in left.items() if name not in KEPT and count}
    report.check("l. every GDI object and memory DC that clicker.exe created is deleted, every DC it got released",
                 not leaked and not idle.strays and kept == KEPT,
                 f"outstanding {leaked or 0}, given back without being taken {dict(idle.strays) or 0}; "
                 f"kept for the whole run {kept} (want {KEPT})")

    h.close_program(clicker, timeout=20)
    closed = read_ledger(trace, image)
    left = closed.outstanding()
    print(f"  ... and after it closed:\n{closed.table()}", flush=True)
    report.check("l. after the close nothing of it is outstanding, its icons included",
                 not +left and not closed.strays, f"outstanding {dict(+left) or 0}")
