"""The delay rules through the real window: texts typed into the delay box
(full-width ones included), then F5, and what the click target receives.

The clicker keeps the keyboard focus, in its delay box, while the pointer
stays on the target: the text is typed and the clicks land on the target
with nothing moved in between."""

import statistics
import time

import harness as h
from clicker_from_outside import TARGET_POINT, Clicker, intervals, pair_problems

LONG = "long"  # a period far above a second: the status on, no click within it
# (text, what F5 must give: the period in ms, None for no clicks, or LONG). Before each text that gives no
# clicks the clicker is made to click, so that the row shows the clicking stopped.
DELAYS = [
    ("100", 100),
    ("１００", 100),          # full-width digits count as their ASCII forms
    ("　100", 100),           # the ideographic space is white space
    ("+100", 100),
    ("１．５ｅ２", 150),
    ("1d2", 100),
    ("1D2", 100),
    ("100ms", 100),           # anything after the number is ignored
    ("100毫秒", 100),
    ("100,5", 100),
    ("99.99", 99),            # truncated toward zero
    ("0.9", None),            # below 1
    ("", None),
    ("abc", None),
    ("-", None),
    (".", None),
    ("- 100", None),          # the sign must come directly before the digits
    ("0x64", None),           # 0, then ignored
    ("-100", None),
    ("2147483647", LONG),     # the longest period there is
    ("2147483648", None),     # too large for a period
    ("4294967396", None),     # 2^32 + 100: no wrap into 100
    ("1e19", None),
    ("1e400", None),          # infinity
]
INTERVALS = 6  # measured per period, after the start has settled


def median_band(period):
    return (0.8 * period, 1.3 * period + 5)


def typed(clicker, text):
    """Types text into the delay box, which has the focus; the pointer stays where it is."""
    h.key("ctrl+a", "BackSpace")
    if text:
        h.type_text(text)
    if not h.wait_for(lambda: clicker.entry_text() == text, timeout=3):
        raise h.StepError(f"typing {text!r} left {clicker.entry_text()!r} in the delay box")


def make_it_click(clicker, target):
    """Clicking at 100 ms, if it was not clicking already; the delay box keeps the focus."""
    if clicker.status() == h.STATUS_ON and target.wait_presses(target.counts()["down"] + 1, timeout=1):
        return
    typed(clicker, "100")
    base = target.counts()["down"]
    h.key("F5")
    if not clicker.wait_status(h.STATUS_ON) or not target.wait_presses(base + 2):
        raise h.StepError(f"100 did not start the clicking: status {clicker.status()!r}")


def check_delay(report, clicker, target, text, want):
    if want is None:
        make_it_click(clicker, target)
    typed(clicker, text)
    h.key("F5")
    time.sleep(0.3)  # the start is handled, a click already under way has arrived
    status = clicker.status()
    if want is None or want == LONG:
        ok, _, detail = target.quiet_for(1.0)
        want_status = h.STATUS_OFF if want is None else h.STATUS_ON
        report.check(f"delay {text!r}: no clicks, the status {'off' if want is None else 'on'}",
                     ok and status == want_status and clicker.status() == want_status,
                     f"status {status!r}, {detail}")
        return
    base = target.counts()["down"]
    got = target.wait_presses(base + INTERVALS + 1, timeout=(INTERVALS + 1) * want / 1000 * 3 + 2)
    gaps = intervals(got, base)[:INTERVALS] if got else []
    median = statistics.median(gaps) if gaps else None
    low, high = median_band(want)
    report.check(f"delay {text!r}: a click every {want} ms (median {low:.0f}-{high:.0f} ms), the status on",
                 median is not None and low <= median <= high and status == h.STATUS_ON,
                 f"median {median} of {gaps}, status {status!r}")


def run(desk, report):
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-delays")
    target = desk.target
    clicker.give_focus()
    clicker.press_button("delay_entry")
    h.move(*TARGET_POINT)
    for text, want in DELAYS:
        check_delay(report, clicker, target, text, want)
    h.key("F6")
    clicker.wait_status(h.STATUS_OFF)
    ok, after, detail = target.quiet_for(0.5)
    report.check("delays: F6 stops the last, every press with its release", ok and after and not pair_problems(after),
                 f"{detail}; {after and (pair_problems(after) or 'all paired')}")
    report.check("delays: the clicker closes with 0", clicker.close() == 0, f"exit {clicker.proc.returncode}")
