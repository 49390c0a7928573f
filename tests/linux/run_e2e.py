#!/usr/bin/python3
"""End-to-end checks of the Linux edition: the real build/linux/clicker on an
Xvfb display and a D-Bus session of its own, driven by real X input.

The clicker is used as a person would: xdotool moves the real pointer,
clicks and types, and presses F5 and F6 while another program is in front.
Helpers of ours watch it from outside: x11_click_target counts the presses,
releases and keys that reach it, x11_hotkey_holder takes bare F5 before the
clicker can, x11_call_trace (preloaded) notes the X calls of each click,
x11_client_resources reads what the process holds, and AT-SPI, screenshots
and window properties tell what the window shows.

Each check prints one PASS or FAIL line; the last line counts them. Every
wait is bounded, and everything started here is ended on the way out. Run
by CTest as linux_e2e; the native counterpart of tests/e2e/run_e2e.py.
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import e2e_clicks  # noqa: E402
import e2e_delays  # noqa: E402
import e2e_hotkeys  # noqa: E402
import e2e_life  # noqa: E402
import e2e_skin  # noqa: E402
import e2e_window  # noqa: E402
import harness as h  # noqa: E402
import screen_pixels  # noqa: E402
from clicker_from_outside import ClickTarget  # noqa: E402

# In the order they run; each starts the clickers it needs and ends them.
GROUPS = [
    ("window", e2e_window.run),
    ("life", e2e_life.run),
    ("skin", e2e_skin.run),
    ("hotkeys", e2e_hotkeys.run),
    ("clicks", e2e_clicks.run),
    ("delays", e2e_delays.run),
]


class Desk:
    """What every group works with: the arguments, the session and a click target of its own (whose list of
    press times, capped, starts empty)."""

    def __init__(self, args, session):
        self.args = args
        self.session = session
        self.target = None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for tool in ("clicker", "click-target", "hotkey-holder", "client-resources", "call-trace", "icon"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--work-dir", default="/tmp/clicker-linux-e2e")
    parser.add_argument("--groups", nargs="*", default=[name for name, _ in GROUPS],
                        help="run only these groups: " + ", ".join(name for name, _ in GROUPS))
    args = parser.parse_args()
    report = h.Report()
    started = time.monotonic()
    try:
        with h.Session(args.work_dir) as session:
            desk = Desk(args, session)
            for name, run in GROUPS:
                if name not in args.groups:
                    continue
                group_started = time.monotonic()
                mark = len(session.processes)
                try:
                    desk.target = ClickTarget(session, args.click_target, name=f"target-{name}")
                    run(desk, report)
                except h.StepError as error:
                    report.check(f"{name}: went on to its end", False, str(error))
                    shot = os.path.join(session.work, f"failure-{name}.png")
                    screen_pixels.capture().save_png(shot)
                    h.log(f"screen at the failure: {shot}")
                # A clicker left over would take the keys of the next group; the target is the group's own.
                for proc in session.processes[mark:]:
                    session.end(proc)
                del session.processes[mark:]
                h.log(f"{name}: {time.monotonic() - group_started:.0f} s")
    except Exception:
        traceback.print_exc()
        report.check("the end-to-end test ran to its end", False)
    print(f"{report.passed} passed, {report.failed} failed in {time.monotonic() - started:.0f} s", flush=True)
    return 0 if report.failed == 0 and report.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
