"""How the clicker starts and ends: the signals and the close that end it in
order with their exit codes, the one line it says without an X display, and
the one line it says when it finds a Wayland session."""

import os
import signal

import harness as h
from clicker_from_outside import Clicker

# How an idle clicker is ended, and the exit code it must end with: 128 and
# the signal's number, as a shell expects, or 0 for a close.
ENDINGS = [
    ("SIGINT", lambda c: c.proc.send_signal(signal.SIGINT), 128 + signal.SIGINT),
    ("SIGTERM", lambda c: c.proc.send_signal(signal.SIGTERM), 128 + signal.SIGTERM),
    ("SIGHUP", lambda c: c.proc.send_signal(signal.SIGHUP), 128 + signal.SIGHUP),
    ("WM_DELETE_WINDOW", lambda c: c.close(), 0),
]


def gone(clicker):
    """Its window is no longer on the display."""
    return not [w for w in h.search(h.TITLE, visible=False) if w == clicker.window]


def check_endings(report, desk):
    for name, end, code in ENDINGS:
        clicker = Clicker(desk.session, desk.args.clicker, name=f"clicker-{name}")
        end(clicker)
        got = clicker.wait_exit(10)
        errors = clicker.stderr_lines()
        report.check(f"life: {name} ends it in order with exit code {code}",
                     got == code and gone(clicker) and not errors,
                     f"exit {got}, window {'gone' if gone(clicker) else 'still there'}, stderr {errors[:3]}")


def check_no_display(report, desk):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    proc = desk.session.spawn([desk.args.clicker], name="clicker-no-display", env=env)
    try:
        code = proc.wait(timeout=10)
    except Exception:
        code = None
    with open(os.path.join(desk.session.work, "clicker-no-display.err"), encoding="utf-8", errors="replace") as f:
        errors = f.read().splitlines()
    report.check("life: without an X display it says so in one line and ends with 1",
                 code == 1 and len(errors) == 1 and "display" in errors[0].lower(), f"exit {code}, stderr {errors}")


def check_wayland_note(report, desk):
    # A Wayland session's variable, the X display still ours: it runs on X (through XWayland, on a real desk).
    env = dict(os.environ, WAYLAND_DISPLAY="wayland-0")
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-wayland", env=env)
    errors = clicker.stderr_lines()
    report.check("life: with WAYLAND_DISPLAY set it runs on X and says in one line that it reaches X programs only",
                 len(errors) == 1 and "X programs only" in errors[0], f"stderr {errors}")
    report.check("life: ... and a close still ends it with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")


def run(desk, report):
    check_endings(report, desk)
    check_no_display(report, desk)
    check_wayland_note(report, desk)
