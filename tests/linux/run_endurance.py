#!/usr/bin/python3
"""A short endurance run of the Linux edition: the real build/linux/clicker
on an Xvfb display and a D-Bus session of its own, clicking 10,000 times at
the shortest delay on x11_click_target, then hostile delay texts.

What the process holds (its X resources by type and in all, its file
descriptors and threads, its resident and anonymous memory) is sampled by
x11_client_resources at about the 1,000th click and after the last, and
must be the same: a leak of anything per click would show as thousands.

Both samples are taken the same way: F6 first, then nothing coming any
more. The program is then in the same state at both, its timer disarmed,
no click or event of ours under way, the same status text shown. One more
thing must be the same at both: GLib keeps a worker thread ("pool") for 15
seconds after its last job (start-up's, or a paste's) and then ends it,
which takes a thread and its stack's pages off the counts. The first sample
waits until no such worker is left.

One PASS or FAIL line per check, the count last; exit code 0 only if all
passed. Run by CTest as linux_endurance; the native counterpart of
tests/endurance/run_endurance.py.
"""

import argparse
import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness as h  # noqa: E402
import hostile_delays  # noqa: E402
import resource_sample  # noqa: E402
from clicker_from_outside import TARGET_POINT, ClickTarget, Clicker, pair_problems  # noqa: E402

EARLY = 1000
# Compared between the samples, besides every X resource type and the total. private_kb is shown, not
# compared: its clean part counts library pages that no other process maps at that moment, and moves when
# another program using GTK starts or ends anywhere on the machine (measured: one started took 20 KiB off
# it, and gave them back when it ended). Private_Dirty is the process's own.
COMPARED = ["fds", "threads", "vm_rss_kb", "rss_anon_kb", "anonymous_kb", "private_dirty_kb"]
POOL_IDLE_S = 15  # GLib ends a thread-pool worker this long after its last job


def pool_workers(pid):
    names = []
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/comm") as f:
                names.append(f.read().strip())
        except OSError:
            pass
    return [n for n in names if n == "pool"]


def run_to(clicker, target, presses, timeout):
    """F5, clicks until the target has presses, F6; (the counts once nothing more comes, seconds from F5 to
    the last of those presses), or StepError."""
    started = time.monotonic()
    h.key("F5")
    if not target.wait_presses(presses, timeout=timeout):
        raise h.StepError(f"{presses} presses did not come in {timeout} s: {target.counts()['down']} did, "
                          f"status {clicker.status()!r}")
    seconds = time.monotonic() - started
    h.key("F6")
    ok, after, detail = target.quiet_for(1.0)
    if not ok:
        raise h.StepError(f"clicks went on after F6: {detail}")
    return after, seconds


def check_long_run(report, args, clicker, target, clicks):
    clicker.type_delay("1")
    target.put_in_front()
    early, _ = run_to(clicker, target, EARLY, timeout=60)
    waited = h.wait_for(lambda: not pool_workers(clicker.proc.pid), timeout=POOL_IDLE_S + 10)
    first = resource_sample.sample(args.client_resources, pid=clicker.proc.pid)
    if not waited:
        h.log(f"GLib's worker is still there: {pool_workers(clicker.proc.pid)}")
    last_counts, seconds = run_to(clicker, target, clicks, timeout=clicks / 50 + 30)
    last = resource_sample.sample(args.client_resources, pid=clicker.proc.pid)

    report.check(f"{clicks} clicks at 1 ms, each press with its release, none after F6",
                 last_counts["down"] >= clicks and not pair_problems(last_counts),
                 pair_problems(last_counts) or f"{last_counts['down']} pairs; from press {early['down']} "
                 f"on, {seconds:.1f} s")
    x_keys = sorted(k for k in set(first) | set(last) if k.startswith("x."))
    changed = resource_sample.differences(first, last, x_keys)
    report.check(f"X resources by type and in all, the same at press {early['down']} and press {last_counts['down']}",
                 not changed and first.get("x.total", 0) > 0,
                 f"changed {changed}" if changed else ", ".join(f"{k[2:]} {first.get(k, 0)}" for k in x_keys))
    for key in COMPARED:
        report.check(f"{key} the same at press {early['down']} and press {last_counts['down']}",
                     first[key] == last[key] and first[key] > 0, f"{first[key]} -> {last[key]}")
    h.log(f"private_kb {first['private_kb']} -> {last['private_kb']}, VmHWM {first['vm_hwm_kb']} -> "
          f"{last['vm_hwm_kb']} KiB")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for tool in ("clicker", "click-target", "client-resources"):
        parser.add_argument(f"--{tool}", required=True)
    parser.add_argument("--clicks", type=int, default=10000)
    parser.add_argument("--work-dir", default="/tmp/clicker-linux-endurance")
    args = parser.parse_args()
    report = h.Report()
    started = time.monotonic()
    owner_script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "clipboard_owner.py")
    try:
        with h.Session(args.work_dir) as session:
            clicker = Clicker(session, args.clicker, name="clicker-endurance")
            # Each section counts on a target of its own: one keeps the times of its first 4000 presses only.
            sections = [
                ("long run", lambda target: check_long_run(report, args, clicker, target, args.clicks)),
                ("hostile", lambda target: hostile_delays.check_hostile(report, session, clicker, target,
                                                                        owner_script)),
            ]
            for name, section in sections:
                target = ClickTarget(session, args.click_target, name=f"target-{name.replace(' ', '-')}")
                clicker.give_focus()
                clicker.press_button("delay_entry")
                h.move(*TARGET_POINT)
                try:
                    section(target)
                except h.StepError as error:
                    report.check(f"{name}: went on to its end", False, str(error))
                if name != sections[-1][0]:
                    session.end(target.proc)
            code = clicker.close()
            counts = target.settled()
            report.check("closed, it ends with 0, every press released", code == 0 and counts
                         and not pair_problems(counts), f"exit {code}; {pair_problems(counts) if counts else ''}")
    except Exception:
        traceback.print_exc()
        report.check("the endurance run ran to its end", False)
    print(f"{report.passed} passed, {report.failed} failed in {time.monotonic() - started:.0f} s", flush=True)
    return 0 if report.failed == 0 and report.passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
