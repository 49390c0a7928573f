"""The widgets of a GTK 4 window as AT-SPI tells them: role, name, text,
states and extents of every accessible, read from outside the program.

    window = wait_window(TITLE)                 # the window's accessible, or None
    entry = window.find(role="text")
    entry.text, entry.states, entry.extents     # '100', {'focused', ...}, (49, 17, 62, 22)
    window.focused()                            # the accessible with the keyboard focus, or None

What GTK 4.8 reports, and so what a Node holds:
- extents are in the window's coordinates (AT-SPI's WINDOW_COORDS; GTK 4.8
  has no screen coordinates and warns if asked). They are the widget's
  CONTENT box: its allocation less CSS border and padding (and margin).
  A button with a 1-pixel border placed at (8,96,56x24) reports
  (9,97,54x22); under the Adwaita theme's padding, (25,101,52x24).
- text comes from the Text interface (labels and entries; None for others).
  GTK 4.8 answers GetText(0, -1) with an empty string, so the reader asks
  for characterCount characters.
- a label's and a button's name is its text; an entry has no name of its
  own unless the program gives one (GTK 4.8 then names it "GtkEntry").
- states: 'visible' and 'sensitive' on every accessible GTK presents (a
  hidden widget is not in the tree); 'showing' only on the window;
  'focused' on the widget with the keyboard focus, and only while the
  window has the X input focus (then the window is 'active').
The nodes are a snapshot: read again to see a change.

Needs Debian's python3-pyatspi, and DISPLAY and DBUS_SESSION_BUS_ADDRESS of
the desk set before the first read (harness.Session does both).
"""

import json
import sys
import time

_pyatspi = None


def _atspi():
    # Imported on first use: libatspi finds the accessibility bus through the session bus it sees then.
    global _pyatspi
    if _pyatspi is None:
        import pyatspi
        _pyatspi = pyatspi
    return _pyatspi


class Node:
    def __init__(self, role, name, text, states, extents, children, path):
        self.role = role          # AT-SPI role name: "frame", "label", "push button", "text", "filler", ...
        self.name = name
        self.text = text          # None where there is no Text interface
        self.states = states      # frozenset of AT-SPI state names
        self.extents = extents    # (x, y, width, height) in window coordinates, or None
        self.children = children
        self.path = path          # child indexes from the window down

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find_all(self, role=None, name=None, text=None):
        return [n for n in self.walk()
                if (role is None or n.role == role) and (name is None or n.name == name)
                and (text is None or n.text == text)]

    def find(self, role=None, name=None, text=None):
        found = self.find_all(role, name, text)
        return found[0] if found else None

    def focused(self):
        """The accessible with the 'focused' state, or None (the window's X focus is elsewhere)."""
        return next((n for n in self.walk() if "focused" in n.states), None)

    def as_dict(self):
        return {"role": self.role, "name": self.name, "text": self.text, "states": sorted(self.states),
                "extents": self.extents, "children": [c.as_dict() for c in self.children]}

    def __repr__(self):
        return f"Node({self.role!r}, {self.name!r}, text={self.text!r}, extents={self.extents})"


def _read(accessible, path):
    pyatspi = _atspi()
    states = frozenset(pyatspi.stateToString(s) for s in accessible.getState().getStates())
    try:
        component = accessible.queryComponent()
        box = component.getExtents(pyatspi.WINDOW_COORDS)
        extents = (box.x, box.y, box.width, box.height)
    except NotImplementedError:
        extents = None
    try:
        text_iface = accessible.queryText()
        text = text_iface.getText(0, text_iface.characterCount)
    except NotImplementedError:
        text = None
    children = [_read(accessible.getChildAtIndex(i), path + (i,)) for i in range(accessible.childCount)]
    return Node(accessible.getRoleName(), accessible.name or "", text, states, extents, children, path)


def _windows(title):
    """(application, window accessible) for each top-level window named title."""
    found = []
    for app in _atspi().Registry.getDesktop(0):
        if app is None:
            continue
        try:
            # Every read straight from the program: no value kept from an earlier read.
            app.set_cache_mask(0)
            found += [(app, w) for w in app if w is not None and w.name == title]
        except Exception:  # an application that has gone away answers with errors until the registry drops it
            continue
    return found


def read_window(title, pid=None):
    """The accessible tree of the top-level window named title (of process pid, if given), or None."""
    for app, window in _windows(title):
        try:
            if pid is not None and app.get_process_id() != pid:
                continue
            return _read(window, ())
        except Exception:
            continue
    return None


def wait_window(title, pid=None, timeout=20, interval=0.2):
    """read_window() once the window is there (a program registers a moment after it shows), or None."""
    deadline = time.monotonic() + timeout
    while True:
        window = read_window(title, pid)
        if window is not None or time.monotonic() >= deadline:
            return window
        time.sleep(interval)


def inset(rect, pixels):
    """rect (x, y, w, h) less a border of pixels on every side: where GTK 4.8 reports a bordered widget."""
    x, y, w, h = rect
    return (x + pixels, y + pixels, w - 2 * pixels, h - 2 * pixels)


if __name__ == "__main__":
    # python3 atspi_tree.py TITLE: the tree as JSON, to look at by hand.
    found = read_window(sys.argv[1])
    print(json.dumps(found.as_dict() if found else None, ensure_ascii=False, indent=1))
