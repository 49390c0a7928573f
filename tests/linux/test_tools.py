#!/usr/bin/python3
"""Tries the native test tools on an Xvfb display and a D-Bus session of its
own, before any end-to-end test leans on them: x11_click_target counts real
clicks and keys, x11_hotkey_holder takes a key from every other client,
x11_client_resources reads a process's X resources and memory, and the
harness's readers (AT-SPI, screenshots, window properties) see what
gtk_layout_fixture and the target really are.

One PASS or FAIL line per check, the count last; exit code 0 only if all
passed. Run by CTest as linux_test_tools.
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import atspi_tree  # noqa: E402
import harness as h  # noqa: E402
import resource_sample  # noqa: E402
import screen_pixels  # noqa: E402
import window_props  # noqa: E402

TARGET_RECT = (20, 200, 200, 120)           # x, y, w, h on the root; the fixture sits at (0, 0)
TARGET_CENTRE = (TARGET_RECT[0] + 100, TARGET_RECT[1] + 60)
TARGET_BACKGROUND = (200, 230, 255)
NOWHERE = (700, 600)                        # on the root window, clear of every window here
ICONS = [(16, 16, [0xFF0078D7] * 256), (32, 32, [0x80FF8000] * 1024)]
LOCKED_VARIANTS = "bare,capslock,numlock,capslock+numlock"


def check_target_window(report, window, proc):
    report.check("target: at its rectangle", window_props.geometry(window) == TARGET_RECT,
                 f"{window_props.geometry(window)}, want {TARGET_RECT}")
    facts = (window_props.title(window), window_props.pid(window), window_props.wm_class(window))
    report.check("target: title, _NET_WM_PID and WM_CLASS read from outside",
                 facts == ("click target", proc.pid, ("x11_click_target", "ClickTarget")), str(facts))
    hints = window_props.size_hints(window)
    report.check("target: WM_NORMAL_HINTS minimum and maximum size",
                 hints.get("min") == hints.get("max") == TARGET_RECT[2:], str(hints))
    icons = window_props.icons(window)
    report.check("target: _NET_WM_ICON read whole", icons == ICONS,
                 f"{[(w, ht, len(p), hex(p[0])) for w, ht, p in icons]}")


def check_clicks(report, counts_file):
    before = h.read_counts(counts_file)
    report.check("target: ready with nothing counted",
                 before and before["ready"] == 1 and before["down"] == before["up"] == before["other"] == 0
                 and before["dblclk"] == 0, str(before))
    # (what is done, button, clicks, where, presses of button 1 by then, presses of 2 and 3 by then)
    steps = [
        ("three left clicks", 1, 3, TARGET_CENTRE, 3, 0),
        ("a right click", 3, 1, TARGET_CENTRE, 3, 1),
        ("a left click outside the target", 1, 1, NOWHERE, 3, 1),
        ("a middle click", 2, 1, TARGET_CENTRE, 3, 2),
        ("one more left click", 1, 1, TARGET_CENTRE, 4, 2),
    ]
    for markers, (what, button, repeat, point, down, other) in enumerate(steps, start=1):
        h.click(*point, button=button, repeat=repeat)
        # Events arrive in order: once a later one is counted, an earlier one that was coming has come.
        # Button 9 marks the end of each step.
        h.click(*TARGET_CENTRE, button=9)
        got = h.wait_counts(counts_file, lambda c: c["other_buttons"].count(9) == markers and not c["held"]) or {}
        other_buttons = [b for b in got.get("other_buttons", []) if b != 9]
        report.check(f"target: {what}",
                     got.get("down") == got.get("up") == down and len(other_buttons) == other
                     and got.get("unpaired") == 0,
                     f"down {got.get('down')} up {got.get('up')} other {other_buttons} unpaired "
                     f"{got.get('unpaired')}, want {down} pairs and {other} other")
    got = h.read_counts(counts_file)
    times = got["press_ms"]
    report.check("target: a press time per left press, in order",
                 len(times) == 4 and times == sorted(times) and times[0] >= 0, str(times))
    report.check("target: the other buttons by number", [b for b in got["other_buttons"] if b != 9] == [3, 2],
                 str(got["other_buttons"]))

    h.xdotool("mousedown", 1)
    held = h.wait_counts(counts_file, lambda c: c["held"] == 1)
    h.xdotool("mouseup", 1)
    released = h.wait_counts(counts_file, lambda c: c["held"] == 0 and c["up"] == 5)
    report.check("target: held while the button is down, not after",
                 bool(held and released and released["down"] == 5 and released["unpaired"] == 0),
                 f"held {held and held['held']}, after {released and released['held']}")


def check_keys(report, counts_file, window):
    h.focus(window)
    report.check("target: takes the keyboard focus without a window manager", h.focused_window() == window,
                 f"focus on {h.focused_window()}, target {window}")
    cases = [  # (what xdotool presses, what the target notes)
        ("F8", "F8"), ("a", "a"), ("ctrl+F5", "ctrl+F5"), ("shift+a", "shift+a"), ("alt+F6", "alt+F6"),
        ("super+F9", "super+F9"), ("ctrl+shift+x", "ctrl+shift+x"), ("Return", "Return"),
    ]
    mark = len(h.read_counts(counts_file)["keys"])
    h.key(*[pressed for pressed, _ in cases])
    got = h.keys_up_to_marker(counts_file, mark)
    report.check("target: keys with and without modifiers", h.without_modifier_keys(got) == [n for _, n in cases],
                 f"got {got}")
    report.check("target: a modifier's own press is noted too", "Control_L" in got and "Shift_L" in got, str(got))

    mark = len(h.read_counts(counts_file)["keys"])
    hold_key("F8")
    got = h.keys_up_to_marker(counts_file, mark)
    report.check("target: a key held down repeats, each repeat noted", len(got) > 1 and set(got) == {"F8"},
                 str(got))

    mark = len(h.read_counts(counts_file)["keys"])
    h.type_text("１．５ｅ２")
    got = h.keys_up_to_marker(counts_file, mark)
    report.check("target: full-width text typed arrives as its Unicode keysyms",
                 got == ["UFF11", "UFF0E", "UFF15", "UFF45", "UFF12"], str(got))


def hold_key(name, seconds=1.5):
    """Holds a key down past the server's auto-repeat delay (660 ms on Xvfb), then lets it go."""
    h.xdotool("keydown", name)
    time.sleep(seconds)
    h.xdotool("keyup", name)


def holder_line(proc, timeout=5):
    return h.wait_for(lambda: h.output_lines(proc)[:1], timeout) or [None]


def check_hotkey_holder(report, session, args, counts_file, window):
    holder = session.spawn([args.hotkey_holder], name="holder")
    first = holder_line(holder)[0]
    report.check("holder: grabs bare F5 with every lock", first == f"held F5 got={LOCKED_VARIANTS} refused=",
                 str(first))
    # A second client asking for the same key gets BadAccess for each variant.
    probe = session.spawn([args.hotkey_holder, "--once", "F5"], name="probe-f5")
    code = probe.wait(timeout=10)
    line = holder_line(probe)[0]
    report.check("holder: a second client's XGrabKey of bare F5 gets BadAccess",
                 code == 1 and line == f"refused F5 got= refused={LOCKED_VARIANTS}", f"exit {code}: {line}")
    probe = session.spawn([args.hotkey_holder, "--once", "F6"], name="probe-f6")
    code = probe.wait(timeout=10)
    report.check("holder: the probe gets a free key (F6)", code == 0, f"exit {code}: {holder_line(probe)[0]}")

    h.focus(window)
    mark = len(h.read_counts(counts_file)["keys"])
    h.key("F5", "ctrl+F5", "Caps_Lock", "F5", "Caps_Lock", "Num_Lock", "F5", "Num_Lock")
    got = h.without_modifier_keys(h.keys_up_to_marker(counts_file, mark))
    report.check("holder: Ctrl+F5 still reaches the focused window, bare F5 does not", got == ["ctrl+F5"], str(got))
    presses = h.wait_for(lambda: (p := h.output_lines(holder)[1:]) and len(p) >= 3 and p, timeout=5) or []
    report.check("holder: gets bare F5 with CapsLock and NumLock on too",
                 presses == ["pressed F5 state=0x0", "pressed F5 state=0x2", "pressed F5 state=0x10"], str(presses))

    hold_key("F5")
    repeats = h.wait_for(lambda: (n := len(h.output_lines(holder)) - 4) > 1 and n, timeout=5)
    report.check("holder: a grabbed key held down comes again at each repeat", repeats is not None,
                 f"{len(h.output_lines(holder)) - 4} presses")

    sampled = resource_sample.sample(args.client_resources, pid=holder.pid)
    report.check("sampler: the holder's four grabs are resources of its client",
                 sampled.get("x.PASSIVE_GRAB") == 4, f"{ {k: v for k, v in sampled.items() if k.startswith('x.')} }")

    session.end(holder)
    probe = session.spawn([args.hotkey_holder, "--once", "F5"], name="probe-f5-after")
    report.check("holder: its grabs end with it", probe.wait(timeout=10) == 0, str(holder_line(probe)[0]))


def check_sampler(report, args, target, window):
    first = resource_sample.sample(args.client_resources, pid=target.pid)
    report.check("sampler: the target's X client, resources and memory",
                 first["clients"] == 1 and first.get("x.WINDOW", 0) >= 1 and first.get("x.GC", 0) >= 1
                 and first["x.total"] == sum(v for k, v in first.items() if k.startswith("x.") and k not in (
                     "x.total", "x.pixmap_bytes")) and first["fds"] >= 3
                 and first["threads"] == 1 and first["vm_rss_kb"] > 0 and first["vm_hwm_kb"] >= first["vm_rss_kb"]
                 and first["private_kb"] > 0 and first["anonymous_kb"] > 0, str(first))
    by_window = resource_sample.sample(args.client_resources, window=window)
    report.check("sampler: finds the same process by its window", by_window["pid"] == target.pid,
                 f"pid {by_window['pid']}, target {target.pid}")
    last = resource_sample.sample(args.client_resources, pid=target.pid)
    report.check("sampler: an idle process samples the same twice",
                 not resource_sample.differences(first, last, [k for k in first if k.startswith("x.")] + ["fds"]),
                 str(resource_sample.differences(first, last)))
    try:
        resource_sample.sample(args.client_resources, pid=os.getpid())
        report.check("sampler: refuses a process without an X client", False, "it sampled this script")
    except resource_sample.SampleError as error:
        report.check("sampler: refuses a process without an X client", "no X client" in str(error), str(error))


def fixture_boxes(proc):
    """{widget: (border box, content box)} as the fixture prints them."""
    lines = h.wait_for(lambda: (ls := [x for x in h.output_lines(proc) if x.startswith("widget ")])
                       and len(ls) == len(h.RECTS) and ls, timeout=20) or []
    boxes = {}
    for line in lines:
        name, border, content = line.split()[1:4]
        boxes[name] = tuple(tuple(int(v) for v in box.split("=")[1].split(",")) for box in (border, content))
    return boxes


def check_accessibility(report, session, args, target_window):
    fixture = session.spawn([args.layout_fixture, "--title", h.TITLE], name="fixture")
    x_window = h.wait_window(h.TITLE)
    boxes = fixture_boxes(fixture)
    for name in ("delay_entry", "start_button", "stop_button", "status_label", "ms_label"):
        report.check(f"fixture: {name} placed at its rectangle", boxes.get(name, (None,))[0] == h.RECTS[name],
                     f"{boxes.get(name)}, want {h.RECTS[name]}")
    window = atspi_tree.wait_window(h.TITLE, pid=fixture.pid)
    if not report.check("atspi: the window by its title and process", window is not None and window.role == "frame"):
        return
    report.check("atspi: the window is showing and active", {"showing", "active"} <= window.states,
                 str(sorted(window.states)))

    # (widget, role, name, text); "" where GTK 4.8 gives the widget no name of its own
    expected = [
        ("delay_label", "label", "延迟：", "延迟："),
        ("delay_entry", "text", None, "100"),
        ("ms_label", "label", "毫秒", "毫秒"),
        ("status_label", "label", h.STATUS_OFF, h.STATUS_OFF),
        ("hint_label", "label", h.HINT, h.HINT),
        ("start_button", "push button", "开始(F5)", None),
        ("stop_button", "push button", "停止(F6)", None),
    ]
    for widget, role, name, text in expected:
        found = window.find(role=role, name=name, text=text) if name else window.find(role=role, text=text)
        # The fixture's CSS gives buttons and the entry a 1-pixel border; AT-SPI reports the box inside it.
        want = atspi_tree.inset(h.RECTS[widget], 1) if role != "label" else boxes.get(widget, (None,))[0]
        report.check(f"atspi: {widget} as {role} {name or ''} {text or ''}, extents inside its border",
                     found is not None and found.extents == want and {"visible", "sensitive"} <= found.states,
                     f"found {found}, states {found and sorted(found.states)}, want extents {want}")

    def focused_name():
        now = atspi_tree.read_window(h.TITLE, pid=fixture.pid)
        f = now and now.focused()
        return f and (f.role, f.name)

    stop = h.RECTS["stop_button"]
    h.click(stop[0] + stop[2] // 2, stop[1] + stop[3] // 2)
    report.check("atspi: the clicked button has the focus",
                 h.wait_for(lambda: focused_name() == ("push button", "停止(F6)"), 5) is not None, str(focused_name()))
    start = h.RECTS["start_button"]
    h.click(start[0] + start[2] // 2, start[1] + start[3] // 2)
    status = h.wait_for(lambda: atspi_tree.read_window(h.TITLE).find(role="label", text=h.STATUS_ON), 5)
    report.check("atspi: a later read sees the status change", status is not None)

    entry = h.RECTS["delay_entry"]
    for text in ("１００", "１．５ｅ２"):
        h.click(entry[0] + entry[2] // 2, entry[1] + entry[3] // 2)
        h.key("ctrl+a", "BackSpace")
        h.type_text(text)
        got = h.wait_for(lambda: (w := atspi_tree.read_window(h.TITLE)).find(role="text", text=text) and w, 5)
        report.check(f"atspi: {text} typed into the entry reads back, the entry focused",
                     got is not None and got.focused() is not None and got.focused().role == "text",
                     str(atspi_tree.read_window(h.TITLE).find(role="text")))

    h.focus(target_window)
    away = atspi_tree.read_window(h.TITLE)
    report.check("atspi: nothing focused and the window not active while another X window has the focus",
                 away.focused() is None and "active" not in away.states, f"focused {away.focused()}")
    # GTK 4.8 answers a request for screen coordinates with window ones and a warning: none may come.
    with open(os.path.join(session.work, "fixture.err"), encoding="utf-8", errors="replace") as f:
        complaints = [line for line in f if "Screen coordinates" in line or "CRITICAL" in line]
    report.check("atspi: the reads drew no complaint from GTK", not complaints, "".join(complaints[:3]).strip())
    check_screenshot(report, session, x_window, target_window)


def check_screenshot(report, session, x_window, target_window):
    shot = screen_pixels.capture()
    origin = window_props.geometry(x_window)[:2]
    for name in ("start_button", "stop_button"):
        x, y, w, ht = h.RECTS[name]
        around = (origin[0] + x - 4, origin[1] + y - 4, w + 8, ht + 8)
        found = shot.bbox(h.BUTTON_OUTLINE, around)
        want = (origin[0] + x, origin[1] + y, w, ht)
        report.check(f"screenshot: {name}'s outline at its rectangle", found == want, f"{found}, want {want}")
        outline = 2 * (w + ht) - 4
        report.check(f"screenshot: {name}'s outline is one pixel all round",
                     shot.count(h.BUTTON_OUTLINE, around) == outline,
                     f"{shot.count(h.BUTTON_OUTLINE, around)} pixels, want {outline}")
    corner = (TARGET_RECT[0] + 3, TARGET_RECT[1] + TARGET_RECT[3] - 3)
    report.check("screenshot: the target's background where the target is", shot.at(*corner) == TARGET_BACKGROUND,
                 f"{shot.at(*corner)} at {corner}")
    alone = screen_pixels.capture(x_window)
    geometry = window_props.geometry(x_window)
    x, y, w, ht = h.RECTS["stop_button"]
    report.check("screenshot: one window alone, in its own coordinates",
                 (alone.width, alone.height) == geometry[2:] and alone.bbox(h.BUTTON_OUTLINE, (x - 4, y - 4, w + 8, ht + 8))
                 == h.RECTS["stop_button"], f"{alone.width}x{alone.height}, window {geometry}")
    shot.save_png(os.path.join(session.work, "screen.png"))


def run(args, report):
    with h.Session(args.work_dir) as session:
        number = int(session.display.lstrip(":"))
        report.check("session: Xvfb on a display of our own", number in h.OUR_DISPLAYS and h.display_answers(
            session.display), session.display)
        counts_file = os.path.join(session.work, "counts.txt")
        if os.path.exists(counts_file):
            os.remove(counts_file)
        target = session.spawn([args.click_target, counts_file, *TARGET_RECT], name="target")
        window = h.wait_window(h.TARGET_TITLE)
        h.wait_counts(counts_file, lambda c: c["ready"] == 1)
        sections = [
            lambda: check_target_window(report, window, target),
            lambda: check_clicks(report, counts_file),
            lambda: check_keys(report, counts_file, window),
            lambda: check_hotkey_holder(report, session, args, counts_file, window),
            lambda: check_sampler(report, args, target, window),
            lambda: check_accessibility(report, session, args, window),
        ]
        for section in sections:
            try:
                section()
            except h.StepError as error:
                report.check("step", False, str(error))
        code = session.end(target)
        final = h.read_counts(counts_file)
        report.check("target: SIGTERM ends it with its counts written", code == 0 and final and final["end"] == 1,
                     f"exit {code}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for tool in ("click-target", "hotkey-holder", "client-resources", "layout-fixture"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--work-dir", default="/tmp/clicker-linux-test-tools")
    args = parser.parse_args()
    report = h.Report()
    started = time.monotonic()
    try:
        run(args, report)
    except Exception:
        traceback.print_exc()
        report.check("the self-test ran to its end", False)
    print(f"{report.passed} passed, {report.failed} failed in {time.monotonic() - started:.0f} s", flush=True)
    return 0 if report.failed == 0 and report.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
