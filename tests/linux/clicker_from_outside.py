"""The real clicker and the counting window, as the Linux end-to-end and
endurance scripts drive them: on a harness Session, with real X input, and
read only from outside (AT-SPI for the widgets, window properties, the click
target's counts file).

    target = ClickTarget(session, tool)          # x11_click_target, left of the clicker
    clicker = Clicker(session, exe)              # started, its window shown
    clicker.type_delay("100")
    clicker.point("start_button")                # root coordinates of 开始's middle
    clicker.wait_status(h.STATUS_ON)
"""

import os
import subprocess
import time

import atspi_tree
import harness as h
import window_props

# The counting window: clear of the clicker, which is centred on the screen.
TARGET_RECT = (20, 200, 200, 120)
TARGET_POINT = (TARGET_RECT[0] + TARGET_RECT[2] // 2, TARGET_RECT[1] + TARGET_RECT[3] // 2)
WINDOW_SIZE = (171, 131)   # the content area, as clicker.exe's client area under Wine
STATUS_PREFIX = "当前状态："


class ClickTarget:
    """x11_click_target at TARGET_RECT, and what it has counted."""

    def __init__(self, session, tool, name="target"):
        self.counts_file = os.path.join(session.work, f"{name}-counts.txt")
        for stale in (self.counts_file, self.counts_file + ".new"):
            if os.path.exists(stale):
                os.remove(stale)
        self.proc = session.spawn([tool, self.counts_file, *TARGET_RECT], name=name)
        self.window = h.wait_window(h.TARGET_TITLE)
        if not h.wait_counts(self.counts_file, lambda c: c["ready"] == 1, timeout=10):
            raise h.StepError("the click target did not say it was ready")

    def counts(self):
        return h.read_counts(self.counts_file)

    def settled(self, timeout=2):
        """Counts at a moment when no press waits for its release."""
        return h.wait_counts(self.counts_file, lambda c: not c["held"], timeout=timeout)

    def wait_presses(self, at_least, timeout=5):
        return h.wait_counts(self.counts_file, lambda c: c["down"] >= at_least, timeout=timeout)

    def put_in_front(self):
        """The keyboard focus and the pointer on the target, as on a desk where another program is in front."""
        move_while_clicking(TARGET_POINT)
        h.focus(self.window)

    def quiet_for(self, seconds=1.0):
        """(no press came in that time, the counts after, what to say): the pointer stays on the target."""
        before = self.settled()
        time.sleep(seconds)
        after = self.settled()
        ok = bool(before and after and after["down"] == before["down"])
        if not (before and after):
            return ok, after, f"the button stays held at the target: {self.counts()}"
        return ok, after, f"presses {before['down']} -> {after['down']}"

    def key_mark(self):
        return len(self.counts()["keys"])

    def keys_since(self, mark):
        """The keys the target got since mark, up to a marker key pressed now; the target must have the focus."""
        return h.keys_up_to_marker(self.counts_file, mark)


def pair_problems(counts):
    """What is wrong with the presses and releases counted, as text; "" when each press has its release."""
    problems = []
    if counts["unpaired"]:
        problems.append(f"{counts['unpaired']} presses or releases without their partner")
    if counts["other"]:
        problems.append(f"{counts['other']} presses of other buttons {counts['other_buttons'][:5]}")
    if counts["down"] != counts["up"] or counts["held"]:
        problems.append(f"down {counts['down']} up {counts['up']} held {counts['held']}")
    return "; ".join(problems)


def intervals(counts, first_press):
    """The gaps in ms between the presses from index first_press on, as the target timed them."""
    times = counts["press_ms"][first_press:]
    return [b - a for a, b in zip(times, times[1:])]


def move_while_clicking(point, tries=5):
    """Moves the pointer to point and sees it stay there.

    Each tick of a clicking clicker puts the pointer back where it read it;
    a tick that read it just before our move undoes the move. No --sync:
    xdotool would wait for good for a move that was undone.
    """
    for _ in range(tries):
        if h.pointer() == tuple(point):
            time.sleep(0.05)
            if h.pointer() == tuple(point):
                return
        h.xdotool("mousemove", point[0], point[1])
        h.wait_for(lambda: h.pointer() == tuple(point), timeout=1, interval=0.02)
    raise h.StepError(f"the pointer does not stay at {point}: it is at {h.pointer()}")


# -- the clicker ---------------------------------------------------------------

class Clicker:
    """One running clicker: its process, its X window and its widgets as AT-SPI tells them."""

    def __init__(self, session, exe, name="clicker", env=None):
        self.session = session
        self.name = name
        self.proc = session.spawn([exe], name=name, env=env)
        found = h.wait_for(lambda: [w for w in h.search(h.TITLE) if window_props.pid(w) == self.proc.pid],
                           timeout=20, interval=0.1)
        if not found:
            raise h.StepError(f"{name}'s window did not open (process "
                              f"{'running' if self.proc.poll() is None else f'ended with {self.proc.returncode}'})")
        self.window = found[0]
        self.origin = window_props.geometry(self.window)[:2]
        if not atspi_tree.wait_window(h.TITLE, pid=self.proc.pid):
            raise h.StepError(f"{name}'s window is not on the accessibility bus")

    def point(self, widget):
        """The middle of a widget's rectangle, in root coordinates."""
        x, y, w, ht = h.RECTS[widget]
        return (self.origin[0] + x + w // 2, self.origin[1] + y + ht // 2)

    def tree(self):
        return atspi_tree.read_window(h.TITLE, pid=self.proc.pid)

    def status(self):
        tree = self.tree()
        label = tree and next((n for n in tree.find_all(role="label") if (n.text or "").startswith(STATUS_PREFIX)),
                              None)
        return label and label.text

    def wait_status(self, text, timeout=5):
        return h.wait_for(lambda: self.status() == text, timeout, interval=0.05) is not None

    def entry_text(self):
        tree = self.tree()
        entry = tree and tree.find(role="text")
        return entry and entry.text

    def focused(self):
        """(role, name) of the widget with the keyboard focus, or None."""
        tree = self.tree()
        node = tree and tree.focused()
        return node and (node.role, node.name)

    def give_focus(self):
        h.focus(self.window)

    def point_at(self, widget):
        """Brings the pointer onto a widget, coming from a pixel beside it.

        A window mapped under a pointer that has not moved since (a second
        copy opening over the first) takes a click there for none of its
        widgets: GTK has seen no motion into it. A person's mouse always
        comes from somewhere.
        """
        x, y = self.point(widget)
        move_while_clicking((x + 1, y))
        move_while_clicking((x, y))

    def type_delay(self, text, tries=3):
        """Clicks into the delay box, empties it and types text (full-width and all); StepError if it never reads
        back."""
        for attempt in range(tries):
            self.give_focus()
            self.point_at("delay_entry")
            h.click()
            h.key("ctrl+a", "BackSpace")
            if text:
                h.type_text(text)
            if h.wait_for(lambda: self.entry_text() == text, timeout=3):
                if attempt:
                    h.log(f"typing {text!r} took {attempt + 1} tries")
                return
        raise h.StepError(f"typing {text!r} did not reach {self.name}'s delay box: it reads {self.entry_text()!r}")

    def press_button(self, widget):
        """A real click on one of its buttons."""
        self.point_at(widget)
        h.click()

    def close(self, timeout=10):
        """WM_DELETE_WINDOW to its window; its exit code, or None if it did not end."""
        h.close_window(self.window)
        return self.wait_exit(timeout)

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stderr_lines(self):
        with open(os.path.join(self.session.work, f"{self.name}.err"), encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()
