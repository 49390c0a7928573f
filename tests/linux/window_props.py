"""An X window's properties and place, read from outside with xprop and
xwininfo (x11-utils) and parsed here.

    title(w)          _NET_WM_NAME (UTF-8), else WM_NAME
    pid(w)            _NET_WM_PID, or None
    icons(w)          _NET_WM_ICON as [(width, height, [ARGB, ...]), ...]
    size_hints(w)     WM_NORMAL_HINTS: {"min": (w, h), "max": (w, h), ...}, the fields the program set
    geometry(w)       (x, y, width, height) of the window's inside, x and y relative to the root
    wm_class(w)       (instance, class) of WM_CLASS, or None

w is an X window id (int, or text as xdotool prints it).
"""

import os
import re
import subprocess

def _run(argv):
    # xprop turns text into the locale's encoding: have it UTF-8, whatever the caller's locale.
    done = subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, timeout=30,
                          env=dict(os.environ, LC_ALL="C.UTF-8"))
    if done.returncode != 0:
        raise RuntimeError(f"{' '.join(argv)}: {done.stderr.decode(errors='replace').strip()}")
    return done.stdout.decode("utf-8", errors="replace")


def _xprop(window, name, form=None):
    """One property's raw xprop text after "NAME(TYPE) = " (or "NAME = "), or None if the window lacks it.

    form: an xprop -f format for it, such as ("32c", "=$0+") for every value, comma-separated.
    """
    args = ["xprop", "-len", "67108864", "-id", str(window)]
    if form:
        args += ["-f", name, form[0], form[1]]
    out = _run(args + [name])
    # "NAME(TYPE) = value", "NAME(TYPE):" and lines below, or "NAME:  not found." / "no such atom ...".
    m = re.match(re.escape(name) + r"(?:\([^)]*\))?\s*[:=](.*)", out, re.S)
    if not m or re.match(r"\s*(not found|no such atom)", m.group(1)):
        return None
    return m.group(1).strip()


def _string(value):
    # xprop quotes strings and escapes a quote or backslash inside with a backslash.
    m = re.match(r'"((?:[^"\\]|\\.)*)"', value or "")
    return re.sub(r"\\(.)", r"\1", m.group(1)) if m else None


def title(window):
    for name in ("_NET_WM_NAME", "WM_NAME"):
        text = _string(_xprop(window, name))
        if text is not None:
            return text
    return None


def pid(window):
    value = _xprop(window, "_NET_WM_PID")
    return int(value.split(",")[0]) if value and value.split(",")[0].strip().isdigit() else None


def wm_class(window):
    value = _xprop(window, "WM_CLASS")
    parts = re.findall(r'"((?:[^"\\]|\\.)*)"', value or "")
    return tuple(parts[:2]) if len(parts) >= 2 else None


def icons(window):
    """_NET_WM_ICON: each icon as (width, height, pixels), pixels being width*height ARGB numbers row by row."""
    value = _xprop(window, "_NET_WM_ICON", ("32c", "=$0+"))
    if not value:
        return []
    numbers = [int(v) for v in value.replace("\n", " ").split(",") if v.strip()]
    found, i = [], 0
    while i + 2 <= len(numbers):
        width, height = numbers[i], numbers[i + 1]
        pixels = numbers[i + 2:i + 2 + width * height]
        if width <= 0 or height <= 0 or len(pixels) != width * height:
            raise ValueError(f"_NET_WM_ICON ends inside an icon of {width}x{height}")
        found.append((width, height, pixels))
        i += 2 + width * height
    return found


_HINT_LINES = {
    "user specified location": "user_position",
    "program specified location": "position",
    "user specified size": "user_size",
    "program specified size": "size",
    "program specified minimum size": "min",
    "program specified maximum size": "max",
    "program specified resize increment": "increment",
    "program specified base size": "base",
}


def size_hints(window):
    """WM_NORMAL_HINTS as the fields the program set: "min", "max", "size", "base"... -> (a, b); {} if none."""
    value = _xprop(window, "WM_NORMAL_HINTS")
    hints = {}
    for line in (value or "").splitlines():
        label, _, numbers = line.strip().partition(":")
        m = re.match(r"\s*(-?\d+)(?:,| by)\s*(-?\d+)", numbers)
        if label in _HINT_LINES and m:
            hints[_HINT_LINES[label]] = (int(m.group(1)), int(m.group(2)))
    return hints


def geometry(window):
    """(x, y, width, height): where the window's inside is on the root, border and frame not included."""
    out = _run(["xwininfo", "-id", str(window)])
    field = {k.strip(): v.strip() for k, _, v in (line.partition(":") for line in out.splitlines()) if v}
    return (int(field["Absolute upper-left X"]), int(field["Absolute upper-left Y"]),
            int(field["Width"]), int(field["Height"]))


def map_state(window):
    """"IsViewable", "IsUnMapped" or "IsUnviewable"."""
    m = re.search(r"Map State:\s*(\w+)", _run(["xwininfo", "-id", str(window)]))
    return m.group(1) if m else None
