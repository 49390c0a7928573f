"""The clicks themselves, as the click target receives them: the rate asked
for (and no 10 ms floor), each press with its release, what one tick does
in X calls, no burst after the program was held up, and nothing held down
when the program is closed or ended by a signal while it clicks."""

import os
import signal
import statistics
import time

import harness as h
from clicker_from_outside import TARGET_POINT, Clicker, intervals, pair_problems

# (delay typed, seconds measured, median interval band in ms, presses a second band). Measured at the
# target, the receiver; generous, for a shared machine of two cores.
RATES = [
    ("100", 3.0, (80, 130), (5, 11)),
    ("10", 2.0, (7, 15), (50, 110)),
    # No median at 1 ms: the target's clock counts whole milliseconds. Twice what a 10 ms floor allows.
    ("1", 2.0, None, (200, 1100)),
]
TICK = ["query", "query", "motion", "press", "release"]
XTEST_REQUEST_BYTES = 36  # one XTestFakeInput request: the motion, the press and the release are one each
PAUSE_S = 0.6             # how long the clicker is held up (SIGSTOP) at a 10 ms delay
# After the pause: the tick that was due, the next on the 10 ms grid, and what a target that was itself
# held up a moment counts at once. A burst brings all the missed ones, some sixty.
BURST_WINDOW_MS, BURST_MOST = 10, 5


def clicking(clicker, target, delay, warm_up=5):
    """Types the delay, starts with F5 (the target in front) and waits for a few presses; their count."""
    clicker.type_delay(delay)
    target.put_in_front()
    base = target.settled()["down"]
    h.key("F5")
    if not clicker.wait_status(h.STATUS_ON) or not target.wait_presses(base + warm_up):
        raise h.StepError(f"{delay} ms did not start clicking: status {clicker.status()!r}, "
                          f"presses {base} -> {target.counts()['down']}")
    return target.counts()["down"]


def stopped(clicker, target):
    """F6, then the counts once nothing more comes; None if the clicks go on."""
    h.key("F6")
    clicker.wait_status(h.STATUS_OFF)
    ok, after, _ = target.quiet_for(0.5)
    return after if ok else None


def check_rates(report, clicker, target):
    for delay, seconds, median_band, rate_band in RATES:
        first = clicking(clicker, target, delay)
        time.sleep(seconds)
        last = target.counts()
        after = stopped(clicker, target)
        times = last["press_ms"][first:last["down"]]
        rate = 1000 * (len(times) - 1) / max(1, times[-1] - times[0]) if len(times) > 1 else 0
        median = statistics.median(intervals(last, first)) if len(times) > 1 else None
        ok = rate_band[0] <= rate <= rate_band[1] and (
            median_band is None or median_band[0] <= median <= median_band[1])
        report.check(f"clicks: {delay} ms gives {rate_band[0]}-{rate_band[1]} presses a second"
                     + (f", median interval {median_band[0]}-{median_band[1]} ms" if median_band else ""),
                     ok, f"{len(times)} presses in {seconds} s: {rate:.1f} a second, median {median} ms")
        report.check(f"clicks: at {delay} ms each press has its release, and F6 ends them",
                     after is not None and not pair_problems(after),
                     pair_problems(after) if after else "clicks went on after F6")


def read_trace(path):
    """The traced calls as (thread, kind, numbers): kind is query, motion, press, release or write."""
    calls = []
    with open(path, encoding="ascii", errors="replace") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 3 and fields[1] == "button":
                calls.append((int(fields[0]), fields[3], [int(fields[2])]))
            elif len(fields) >= 3:
                calls.append((int(fields[0]), fields[1], [int(v) for v in fields[2:]]))
    return calls


def tick_problems(calls, pid):
    """Each press, checked with the calls around it; (where each tick moved the pointer, problems)."""
    problems = []
    ticks = []
    for i, (_, kind, _) in enumerate(calls):
        if kind != "press":
            continue
        # The calls of the tick but the writes of its queries' round trips, which must come before the motion.
        before = [c for c in calls[:i] if c[1] != "write"][-3:]
        shape = [c[1] for c in before] + [c[1] for c in calls[i:i + 2]]
        after = calls[i + 2] if i + 2 < len(calls) else None
        threads = {c[0] for c in before + calls[i:i + 3]}
        where = f"press {len(ticks) + 1}"
        ticks.append(tuple(before[-1][2]) if before and before[-1][1] == "motion" else None)
        if shape != TICK:
            problems.append(f"{where}: {shape + [after and after[1]]}, want {TICK} then a write")
        elif calls[i - 1][1] != "motion":
            problems.append(f"{where}: a write between the motion and the press: the motion went out alone")
        elif not after or after[1] != "write" or after[2] != [3 * XTEST_REQUEST_BYTES]:
            problems.append(f"{where}: after the release {after}, want one write of the motion, the press and "
                            f"the release ({3 * XTEST_REQUEST_BYTES} bytes)")
        elif calls[i][2] != [1] or calls[i + 1][2] != [1]:
            problems.append(f"{where}: buttons {calls[i][2]} {calls[i + 1][2]}, want 1")
        elif before[2][2] != [before[0][2][0], before[1][2][1]]:
            problems.append(f"{where}: moved to {before[2][2]}, read x {before[0][2][0]} and y {before[1][2][1]}")
        if threads != {pid}:
            problems.append(f"{where}: on threads {sorted(threads)}, not the main one {pid}")
    return ticks, problems


def check_tick_trace(report, desk):
    """Each tick: the pointer read twice, a move there, press and release of button 1, all in one flush."""
    trace = os.path.join(desk.session.work, "x11-calls.txt")
    env = dict(os.environ, LD_PRELOAD=desk.args.call_trace, X11_CALL_TRACE=trace)
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-traced", env=env)
    target = desk.target
    base = clicking(clicker, target, "100", warm_up=1) - 1
    target.wait_presses(base + 8)
    after = stopped(clicker, target)
    code = clicker.close()
    ticks, problems = tick_problems(read_trace(trace), clicker.proc.pid)
    report.check("tick: XQueryPointer twice, XTestFakeMotionEvent there, button 1 pressed and released, "
                 "the three sent together in one write",
                 len(ticks) >= 8 and not problems, f"{len(ticks)} ticks; " + "; ".join(problems[:3]))
    stray = [t for t in ticks if t != TARGET_POINT]
    received = after and after["down"] - base
    report.check("tick: each click goes where the pointer stands, and reaches the target",
                 ticks and not stray and received == len(ticks),
                 f"{len(ticks)} traced at {set(ticks)}, {received} received; closed with {code}")


def check_no_burst(report, desk):
    """A clicker held up for a while clicks once when it runs again, not once for every period it missed."""
    clicker = Clicker(desk.session, desk.args.clicker, name="clicker-held-up")
    target = desk.target
    first = clicking(clicker, target, "10")
    clicker.proc.send_signal(signal.SIGSTOP)
    time.sleep(PAUSE_S)
    clicker.proc.send_signal(signal.SIGCONT)
    time.sleep(0.3)
    counts = stopped(clicker, target) or target.counts()
    clicker.close()
    # From the last press before the pause, which may have been the last of the warm-up.
    times = counts["press_ms"][first - 1:]
    gaps = [(b - a, i + 1) for i, (a, b) in enumerate(zip(times, times[1:]))]
    pause = max(gaps, default=(0, 0))
    resumed = times[pause[1]] if pause[0] else None
    burst = [t for t in times[pause[1]:] if resumed is not None and t - resumed <= BURST_WINDOW_MS]
    report.check(f"timer: after {PAUSE_S} s held up at 10 ms, it goes on at its pace, not with a burst of the "
                 f"{int(PAUSE_S * 100)} missed clicks",
                 pause[0] >= PAUSE_S * 1000 * 0.8 and len(burst) <= BURST_MOST,
                 f"longest gap {pause[0]} ms, then {len(burst)} presses within {BURST_WINDOW_MS} ms")


# How the clicker is ended while it clicks at 1 ms, and the exit code it must end with.
ENDINGS_WHILE_CLICKING = [
    ("closing the window", lambda c: c.close(), 0),
    ("SIGTERM", lambda c: (c.proc.send_signal(signal.SIGTERM), c.wait_exit())[1], 128 + signal.SIGTERM),
]


def check_endings_while_clicking(report, desk):
    target = desk.target
    for name, end, code in ENDINGS_WHILE_CLICKING:
        clicker = Clicker(desk.session, desk.args.clicker, name=f"clicker-ended-{code}")
        clicking(clicker, target, "1", warm_up=50)
        got = end(clicker)
        ok, after, detail = target.quiet_for(1.0)
        report.check(f"ending: {name} while clicking at 1 ms ends it with {code}, nothing held, no click after",
                     got == code and ok and after and not pair_problems(after),
                     f"exit {got}; {detail}; " + (pair_problems(after) or f"{after['down']} pairs" if after else ""))


def run(desk, report):
    # The target keeps the times of its first 4000 presses: the checks that read them come first.
    check_tick_trace(report, desk)
    check_no_burst(report, desk)
    clicker = Clicker(desk.session, desk.args.clicker)
    check_rates(report, clicker, desk.target)
    clicker.close()
    check_endings_while_clicking(report, desk)
