"""How the skinned controls look on the screen, checked at their pixels.

Screenshots of the clicker's window are taken while the real pointer and
keyboard put its buttons through their states; the pixels of each button
are compared with the look the skin draws: a frame of the button face, an
outline with softened corners, a state band two pixels wide whose top row
is the state's colour, the face inside it, a dotted focus rectangle and the
caption.
"""

import collections
import os
import struct
import subprocess
import zlib

from harness import EDIT_ID, START_ID, STOP_ID, TARGET_POINT, StepError, centre, log, parse_rect, wait_for

# The top row of a button's state band, by the state it shows.
BAND_TOP = {"hot": (255, 240, 207), "focused": (206, 231, 255), "pressed": (209, 204, 193),
            "normal": (255, 255, 255)}
OUTLINE = (0, 60, 115)
PRESSED_FACE = (231, 227, 222)
EDIT_OUTLINE = (123, 158, 189)
# Anything this dark on a button is caption ink or a dot of the focus
# rectangle; the skin paints nothing else darker than its outline.
DARK_SUM = 150


def read_png(path):
    """(width, height, rows of (r, g, b)) of an 8-bit RGB or RGBA PNG without interlacing."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is no PNG")
    pos, header, packed = 8, None, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: depth {depth}, colour type {colour}, interlace {interlace}")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(packed)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def colour(text):
    """A probe's R,G,B as a tuple."""
    return tuple(int(v) for v in text.split(","))


def blend(a, b):
    return tuple((x + y) // 2 for x, y in zip(a, b))


def dark(pixel):
    return sum(pixel) < DARK_SUM


def ring(left, top, right, bottom):
    """The pixels of a rectangle's 1-pixel border, corners first."""
    corners = [(left, top), (right - 1, top), (left, bottom - 1), (right - 1, bottom - 1)]
    edges = [(x, y) for x in range(left + 1, right - 1) for y in (top, bottom - 1)]
    edges += [(x, y) for y in range(top + 1, bottom - 1) for x in (left, right - 1)]
    return corners, edges


def inset(rect, by):
    return (rect[0] + by, rect[1] + by, rect[2] - by, rect[3] - by)


class Shot:
    """A screenshot of the clicker's window, read in screen coordinates."""

    def __init__(self, path, window_rect):
        self.path = path
        self.left, self.top = window_rect[:2]
        _, _, self.rows = read_png(path)

    def at(self, x, y):
        return self.rows[y - self.top][x - self.left]

    def colours(self, points):
        """The distinct colours at the points, most frequent first, with their counts."""
        return collections.Counter(self.at(x, y) for x, y in points).most_common()

    def caption_ink(self, rect):
        """The dark pixels inside the focus rectangle's place (inset 5), relative to the button."""
        left, top, right, bottom = inset(rect, 5)
        return {(x - rect[0], y - rect[1]) for y in range(top, bottom) for x in range(left, right)
                if dark(self.at(x, y))}


def shown(found, most=4):
    text = ", ".join(f"{c} x{n}" for c, n in found[:most])
    return text + (f" and {len(found) - most} more colours" if len(found) > most else "")


def button_problems(shot, rect, state, focused, button_face):
    """What differs from the skin's push button in that state; and what was seen, for the report."""
    problems = []
    corners, edges = ring(*rect)
    frame = shot.colours(corners + edges)
    if [c for c, _ in frame] != [button_face]:
        problems.append(f"frame {shown(frame)}, want {button_face}")
    corners, edges = ring(*inset(rect, 1))
    soft = shot.colours(corners)
    if [c for c, _ in soft] != [blend(OUTLINE, button_face)]:
        problems.append(f"outline corners {shown(soft)}, want {blend(OUTLINE, button_face)}")
    outline = shot.colours(edges)
    if [c for c, _ in outline] != [OUTLINE]:
        problems.append(f"outline {shown(outline)}, want {OUTLINE}")
    band = shot.colours([(x, rect[1] + 2) for x in range(rect[0] + 2, rect[2] - 2)])
    if [c for c, _ in band] != [BAND_TOP[state]]:
        problems.append(f"band top row {shown(band)}, want {BAND_TOP[state]} ({state})")
    # DrawFocusRect inverts every other pixel along the rectangle.
    dots = [dark(shot.at(x, rect[1] + 4)) for x in range(rect[0] + 4, rect[2] - 4)]
    alternating = all(a != b for a, b in zip(dots, dots[1:]))
    if focused and not alternating:
        problems.append(f"no dotted focus rectangle: dark pixels {''.join('#' if d else '.' for d in dots)}")
    if not focused and any(dots):
        problems.append(f"dark pixels on the focus rectangle's row: {''.join('#' if d else '.' for d in dots)}")
    seen = f"band top {band[0][0]}, outline {outline[0][0]}, corners {soft[0][0]}, focus row {sum(dots)}/{len(dots)} dark"
    return problems, seen


def edit_problems(shot, rect, window_colour):
    corners, edges = ring(*rect)
    outline = shot.colours(corners + edges)
    corners, edges = ring(*inset(rect, 1))
    inner = shot.colours(corners + edges)
    problems = []
    if [c for c, _ in outline] != [EDIT_OUTLINE]:
        problems.append(f"outer edge {shown(outline)}, want {EDIT_OUTLINE}")
    if [c for c, _ in inner] != [window_colour]:
        problems.append(f"line inside it {shown(inner)}, want {window_colour}")
    return problems, f"outer edge {shown(outline)}, inside it {shown(inner)}"


def bounding_box(points):
    if not points:
        return None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1)


class LookSession:
    def __init__(self, h, report, facts):
        self.h, self.report, self.facts = h, report, facts
        self.window = parse_rect(facts["rect"])
        self.rects = {cid: parse_rect(facts[f"child.{cid}.rect"]) for cid in (START_ID, STOP_ID, EDIT_ID)}
        self.button_face = colour(facts["syscolor.btnface"])
        self.shots = 0

    def shot(self, name, ready, timeout=3):
        """A screenshot once ready(shot) holds, or the last one at the deadline: repaints take a moment."""
        path = os.path.join(self.h.work, f"look-{name}.png")

        def take():
            # PNG24: whatever the colours, RGB rows that read_png knows.
            x, y, right, bottom = self.window
            subprocess.run(["import", "-silent", "-window", "root", "-crop", f"{right - x}x{bottom - y}+{x}+{y}",
                            "+repage", f"PNG24:{path}"], check=True, capture_output=True, timeout=30)
            self.last = Shot(path, self.window)
            return ready(self.last)

        wait_for(take, timeout, interval=0.1)
        return self.last

    def band_is(self, shot, cid, state):
        rect = self.rects[cid]
        return shot.at(rect[0] + 2, rect[1] + 2) == BAND_TOP[state]

    def check_button(self, name, shot, cid, state, focused):
        problems, seen = button_problems(shot, self.rects[cid], state, focused, self.button_face)
        return self.report.check(name, not problems, "; ".join(problems) + f" [{shot.path}]" if problems else seen)


def look_session(h, report):
    """The skin's look of the buttons and the delay box, as the real pointer and keys leave them."""
    clicker, facts = h.open_clicker("clicker-look.log")
    if facts.get("focus") != str(START_ID):
        raise StepError(f"the focus is not on 开始 at start: on {facts.get('focus')}")
    s = LookSession(h, report, facts)
    start, stop = centre(s.rects[START_ID]), centre(s.rects[STOP_ID])

    h.move(TARGET_POINT)
    away = s.shot("away", lambda shot: s.band_is(shot, START_ID, "focused") and s.band_is(shot, STOP_ID, "normal"))
    s.check_button("k. 开始 with the focus, the mouse elsewhere: blue band, dotted focus rectangle", away, START_ID,
                   "focused", True)
    s.check_button("k. 停止 without focus or mouse: white band, no focus rectangle", away, STOP_ID, "normal", False)
    problems, seen = edit_problems(away, s.rects[EDIT_ID], colour(facts["syscolor.window"]))
    report.check("k. delay box: outline (123,158,189) at its outer edge, the window colour inside it",
                 not problems, "; ".join(problems) or seen)

    h.move(start)
    hot = s.shot("hot-start", lambda shot: s.band_is(shot, START_ID, "hot"))
    s.check_button("k. mouse over 开始: orange band, outline (0,60,115)", hot, START_ID, "hot", True)
    h.move(TARGET_POINT)
    again = s.shot("away-again", lambda shot: s.band_is(shot, START_ID, "focused"))
    s.check_button("k. mouse away from 开始 again: blue band", again, START_ID, "focused", True)

    h.focus_clicker()
    tabs = 0
    while tabs < 3 and (h.probe().get("focus") != str(STOP_ID)):
        h.xdotool("key", "Tab")
        tabs += 1
        wait_for(lambda: h.probe().get("focus") != str(START_ID), timeout=2)
    focus = h.probe().get("focus")
    if focus != str(STOP_ID):
        raise StepError(f"{tabs} Tab key(s) did not bring the focus to 停止: it is on {focus}")
    log(f"{tabs} Tab key(s) brought the focus to 停止")
    tabbed = s.shot("tab-stop", lambda shot: s.band_is(shot, STOP_ID, "focused"))
    s.check_button("k. Tab to 停止: its band blue, dotted focus rectangle", tabbed, STOP_ID, "focused", True)
    s.check_button("k. ... and 开始 without the focus: white band, no focus rectangle", tabbed, START_ID, "normal",
                   False)

    h.move(stop)
    h.xdotool("mousedown", "1")
    try:
        pressed = s.shot("pressed-stop", lambda shot: s.band_is(shot, STOP_ID, "pressed"))
    finally:
        # Released on the button: a click of 停止, which does nothing while the clicking is off.
        h.xdotool("mouseup", "1")
    s.check_button("k. 停止 held down: band (209,204,193)", pressed, STOP_ID, "pressed", True)
    check_pressed_face(s, pressed, tabbed)
    h.move(TARGET_POINT)
    h.close_program(clicker)


def check_pressed_face(s, pressed, unpressed):
    """The face flat while held, and the caption one pixel right and down of where it stands otherwise."""
    rect = s.rects[STOP_ID]
    ink, ink_before = pressed.caption_ink(rect), unpressed.caption_ink(rect)
    left, top, right, bottom = inset(rect, 5)
    face = pressed.colours([(x, y) for y in range(top, bottom) for x in range(left, right)
                            if (x - rect[0], y - rect[1]) not in ink])
    s.report.check("k. 停止 held down: the face flat (231,227,222) around the caption",
                   [c for c, _ in face] == [PRESSED_FACE] and len(ink) > 20,
                   f"face {shown(face)}; {len(ink)} pixels of caption ink")
    # Compared where both screenshots show the face: inside the focus
    # rectangle, one pixel in from its top and left.
    w, h = right - left, bottom - top
    mismatched = [(x, y) for x in range(6, 5 + w) for y in range(6, 5 + h)
                  if ((x, y) in ink) != ((x - 1, y - 1) in ink_before)]
    before, after = bounding_box(ink_before), bounding_box(ink)
    moved = before and after and (after[0] - before[0], after[1] - before[1]) == (1, 1)
    s.report.check("k. 停止 held down: the caption one pixel right and down",
                   moved and not mismatched and len(ink_before) > 20,
                   f"ink box {before} -> {after} in the button; {len(mismatched)} pixels differ from the shifted caption"
                   f" [{unpressed.path}, {pressed.path}]")
