"""The skin's look at its pixels, as the real pointer and keyboard leave the
buttons: normal, hot (the mouse over), focused (with the dotted focus
rectangle), pressed (flat face, caption one pixel right and down), and the
delay box's outline. The native counterpart of tests/e2e/skin_look.py.

Each button, from the outside in: 1 pixel of the window's face, the outline
(0,60,115) with its 4 corner pixels halfway to the face, the 2-pixel state
band (a gradient top to bottom), then the face (a gradient, flat while
pressed) on which the focus dots run along the band's inner edge. A disabled
button cannot be made from outside; the in-process tests have it."""

import os

import harness as h
import screen_pixels
from clicker_from_outside import TARGET_POINT, Clicker

FACE = (240, 240, 240)      # the window's face, around each button
OUTLINE = (0, 60, 115)
SOFT_CORNER = (120, 150, 177)  # halfway from the outline to the face
# The state band's top and bottom colours.
BAND = {
    "normal": ((255, 255, 255), (226, 223, 214)),
    "focused": ((206, 231, 255), (105, 130, 238)),
    "hot": ((255, 240, 207), (229, 151, 0)),
    "pressed": ((209, 204, 193), (242, 241, 238)),
}
BUTTON_FACE = ((252, 252, 251), (236, 235, 230))
PRESSED_FACE = (231, 227, 222)
ENTRY_OUTLINE = (123, 158, 189)
WHITE = (255, 255, 255)
# A gradient's end rows are a step of it away from its end colours.
BAND_END_TOLERANCE = 12
FACE_END_TOLERANCE = 3


def dark(pixel):
    """Caption ink or a focus dot: the skin paints nothing else this dark inside the band."""
    return max(pixel) < 128


def near(a, b, tolerance):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def ring(x, y, w, ht):
    """A rectangle's 1-pixel edge: (corners, the other pixels)."""
    corners = [(x, y), (x + w - 1, y), (x, y + ht - 1), (x + w - 1, y + ht - 1)]
    edges = [(i, j) for i in range(x + 1, x + w - 1) for j in (y, y + ht - 1)]
    edges += [(i, j) for j in range(y + 1, y + ht - 1) for i in (x, x + w - 1)]
    return corners, edges


def inset(rect, by):
    x, y, w, ht = rect
    return (x + by, y + by, w - 2 * by, ht - 2 * by)


def colours(shot, points):
    found = {}
    for p in points:
        c = shot.at(*p)
        found[c] = found.get(c, 0) + 1
    return sorted(found.items(), key=lambda item: -item[1])


def only(shot, points, colour, what):
    """A problem if the points are not all of colour."""
    found = colours(shot, points)
    return [] if [c for c, _ in found] == [colour] else [f"{what} {found[:3]}, want {colour}"]


def focus_row(shot, rect):
    """The pixels along the top of the focus rectangle, 4 in: '#' dark, '.' not."""
    x, y, w, _ = rect
    return "".join("#" if dark(shot.at(i, y + 4)) else "." for i in range(x + 4, x + w - 4))


def button_problems(shot, rect, state, focused):
    x, y, w, ht = rect
    corners, edges = ring(*rect)
    problems = only(shot, corners + edges, FACE, "face ring")
    corners, edges = ring(*inset(rect, 1))
    problems += only(shot, corners, SOFT_CORNER, "outline corners")
    problems += only(shot, edges, OUTLINE, "outline")
    top, bottom = BAND[state]
    problems += only(shot, [(i, y + 2) for i in range(x + 2, x + w - 2)], top, f"band's top row ({state})")
    if not near(shot.at(x + 2, y + ht - 3), bottom, BAND_END_TOLERANCE):
        problems.append(f"band's bottom end {shot.at(x + 2, y + ht - 3)}, want about {bottom} ({state})")
    faces = (PRESSED_FACE, PRESSED_FACE) if state == "pressed" else BUTTON_FACE
    tolerance = 0 if state == "pressed" else FACE_END_TOLERANCE
    for point, want in (((x + 5, y + 5), faces[0]), ((x + 5, y + ht - 6), faces[1])):
        if not near(shot.at(*point), want, tolerance):
            problems.append(f"face at {point} {shot.at(*point)}, want {want}")
    dots = focus_row(shot, rect)
    alternating = all(a != b for a, b in zip(dots, dots[1:]))
    if focused and not alternating:
        problems.append(f"no dotted focus rectangle: {dots}")
    if not focused and "#" in dots:
        problems.append(f"dark pixels where no focus rectangle is: {dots}")
    return problems


def caption_ink(shot, rect):
    """The dark pixels inside the focus rectangle's place, relative to the button."""
    x, y, w, ht = inset(rect, 5)
    return {(i - rect[0], j - rect[1]) for j in range(y, y + ht) for i in range(x, x + w) if dark(shot.at(i, j))}


class Look:
    def __init__(self, desk, clicker):
        self.work = desk.session.work
        self.clicker = clicker

    def shot(self, name, ready, timeout=3):
        """A screenshot of the window once ready(shot) holds, or the last one at the deadline."""
        taken = []

        def take():
            taken[:] = [screen_pixels.capture(self.clicker.window)]
            return ready(taken[0])

        h.wait_for(take, timeout, interval=0.1)
        taken[0].save_png(os.path.join(self.work, f"skin-{name}.png"))
        return taken[0]

    def band_is(self, widget, state):
        x, y = h.RECTS[widget][:2]
        return lambda shot: shot.at(x + 2, y + 2) == BAND[state][0]

    def check(self, report, what, shot, widget, state, focused):
        problems = button_problems(shot, h.RECTS[widget], state, focused)
        report.check(f"skin: {what}", not problems,
                     "; ".join(problems) + f" [skin shots in {self.work}]" if problems else f"{state}, focus {focused}")


def check_entry(report, shot):
    rect = h.RECTS["delay_entry"]
    corners, edges = ring(*rect)
    problems = only(shot, corners + edges, ENTRY_OUTLINE, "outer edge")
    corners, edges = ring(*inset(rect, 1))
    problems += only(shot, corners + edges, WHITE, "the line inside it")
    report.check("skin: the delay box's outline (123,158,189) at its rectangle, white inside it", not problems,
                 "; ".join(problems))


def check_pressed_caption(report, pressed, before):
    rect = h.RECTS["stop_button"]
    ink, ink_before = caption_ink(pressed, rect), caption_ink(before, rect)
    moved = {(i + 1, j + 1) for i, j in ink_before}
    # Compared where both shots show the face: one pixel in from the top and left of the place searched.
    x0, y0, w, ht = inset((0, 0, rect[2], rect[3]), 5)
    inside = {(i, j) for i in range(x0 + 1, x0 + w) for j in range(y0 + 1, y0 + ht)}
    differing = (ink ^ moved) & inside
    report.check("skin: 停止 held down: its caption one pixel right and down", len(ink_before) > 20 and not differing,
                 f"{len(ink_before)} pixels of caption ink, {len(differing)} differ from the shifted caption")


def run(desk, report):
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-skin")
    look = Look(desk, clicker)
    # The focus shows while the window has the keyboard: no window manager gives it here.
    clicker.give_focus()
    h.move(*TARGET_POINT)
    away = look.shot("away", lambda s: look.band_is("start_button", "focused")(s)
                     and look.band_is("stop_button", "normal")(s))
    look.check(report, "开始 with the focus, the mouse elsewhere: blue band, dots", away, "start_button", "focused",
               True)
    look.check(report, "停止 without focus or mouse: white band, no dots", away, "stop_button", "normal", False)
    check_entry(report, away)

    for widget, focused in (("stop_button", False), ("start_button", True)):
        h.move(*clicker.point(widget))
        hot = look.shot(f"hot-{widget}", look.band_is(widget, "hot"))
        name = "停止" if widget == "stop_button" else "开始, which has the focus,"
        look.check(report, f"the mouse over {name}: orange band", hot, widget, "hot", focused)
    h.move(*TARGET_POINT)
    again = look.shot("away-again", look.band_is("start_button", "focused"))
    look.check(report, "the mouse away from 开始 again: blue band", again, "start_button", "focused", True)

    h.key("Tab")
    tabbed = look.shot("tab-stop", look.band_is("stop_button", "focused"))
    look.check(report, "Tab to 停止: its band blue, dots", tabbed, "stop_button", "focused", True)
    look.check(report, "... and 开始 without the focus: white band, no dots", tabbed, "start_button", "normal", False)

    h.move(*clicker.point("stop_button"))
    h.xdotool("mousedown", 1)
    try:
        pressed = look.shot("pressed-stop", look.band_is("stop_button", "pressed"))
    finally:
        h.xdotool("mouseup", 1)  # a click of 停止, which does nothing while the clicking is off
    look.check(report, "停止 held down: sunken band, flat face", pressed, "stop_button", "pressed", True)
    check_pressed_caption(report, pressed, tabbed)
    h.move(*TARGET_POINT)
    report.check("skin: the clicker closes with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")
