"""Delay texts that no person types: 64 KiB of digits, characters that GBK
cannot hold, control characters. Each is pasted into the delay box from the
clipboard (clipboard_owner.py), then F5: it must start or stop the clicking
as the delay rules say, like any other text.

GTK's entry holds at most 65,534 characters of a paste: the long texts are
chosen so that the cut does not change what they mean."""

import os
import statistics
import time

import harness as h
from clicker_from_outside import intervals
from e2e_delays import make_it_click

# (what, text, period in ms or None for no clicks). Before each text that gives none the clicker is made to
# click, so that the row shows the clicking stopped.
HOSTILE = [
    ("64 KiB: 100, a point and zeros", "100." + "0" * 65532, 100),
    ("64 KiB of nines", "9" * 65536, None),
    ("64 KiB of zeros", "0" * 65536, None),
    ("an emoji alone", "😀", None),
    ("an emoji, then 100", "😀100", None),
    ("100, then an emoji", "100😀", 100),
    ("full-width 100, then an emoji", "１００😀", 100),
    ("a no-break space, then 100", "\u00a0100", None),
    ("SOH, then 100", "\x01100", None),
    ("a tab, then 100", "\t100", 100),
    ("CR LF, then 100", "\r\n100", 100),
    ("100, then ESC", "100\x1b", 100),
    ("DEL, then 100", "\x7f100", None),
]
MEDIAN_BAND = (80, 135)
INTERVALS = 6


def paste(session, clicker, what, text, owner_script):
    """Puts text on the clipboard and pastes it over the delay box's text, which has the focus."""
    path = os.path.join(session.work, "clipboard.txt")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    owner = session.spawn(["/usr/bin/python3", owner_script, path], name="clipboard-owner")
    try:
        if not h.wait_for(lambda: h.output_lines(owner)[:1] == [f"holding {len(text)}"], timeout=10):
            raise h.StepError(f"the clipboard owner did not take {what}: {h.output_lines(owner)}")
        h.key("ctrl+a", "BackSpace", "ctrl+v")
        held = text[:65534]
        if not h.wait_for(lambda: clicker.entry_text() == held, timeout=10):
            got = clicker.entry_text()
            raise h.StepError(f"pasting {what} left {len(got or '')} characters, {got[:20]!r}..., in the delay box")
    finally:
        session.end(owner)


def check_hostile(report, session, clicker, target, owner_script):
    """The clicker has the keyboard focus in its delay box, the pointer is on the target."""
    wrong = []
    for what, text, want in HOSTILE:
        if want is None:
            make_it_click(clicker, target)
        started = time.monotonic()
        paste(session, clicker, what, text, owner_script)
        h.key("F5")
        time.sleep(0.3)
        status = clicker.status()
        taken = time.monotonic() - started
        if want is None:
            ok, _, detail = target.quiet_for(1.0)
            ok = ok and status == h.STATUS_OFF
        else:
            base = target.counts()["down"]
            got = target.wait_presses(base + INTERVALS + 1, timeout=5)
            gaps = intervals(got, base)[:INTERVALS] if got else []
            median = statistics.median(gaps) if gaps else None
            ok = median is not None and MEDIAN_BAND[0] <= median <= MEDIAN_BAND[1] and status == h.STATUS_ON
            detail = f"median interval {median} ms"
        line = f"{what}: {'no clicks' if want is None else f'every {want} ms'}; status {status!r}, {detail}; " \
               f"pasted and started in {taken:.1f} s"
        h.log(line)
        if not ok:
            wrong.append(line)
    report.check("hostile delay texts (64 KiB of digits, no GBK, control characters) start or stop the clicking "
                 "as the rules say", not wrong, f"{len(wrong)} of {len(HOSTILE)} wrong; " + " | ".join(wrong[:3]))
