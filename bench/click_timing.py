#!/usr/bin/env python3
"""How evenly and how cheaply clicker.exe clicks, how long it takes to show
its window, how much memory it holds and whether it stays asleep while off,
each beside what the same system does at the least.

Run through click_timing.sh, which builds the programs, starts the display
and the Wine prefix, and ends them afterwards. Three measurements:

timing   For each delay, three clickers in turn, A B C A B C ..., all
         clicking the same timing_target.exe, which timestamps every press
         with QueryPerformanceCounter:
           A  clicker.exe, used as a person would: the delay typed into its
              box, then F5 pressed (xdotool) while the target has the X
              focus and the pointer
           B  xdotool click --repeat N --delay D 1
           C  reference_clicker.exe D N: a SetTimer timer and the same five
              calls per tick, nothing else
         The CPU time of each click comes from /proc/PID/task/*/schedstat
         (first field, nanoseconds): the clicker's process plus the wine
         server for A and C, xdotool's own process for B. GetProcessTimes
         under Wine counts in 10 ms ticks: too coarse for a click.
idle     The context switches of clicker.exe's threads over ten idle
         seconds, beside minimal_window.exe's over the same seconds.
startup  Launch to mapped window (an X MapNotify, see xmap_watch.py) and
         peak resident memory (VmHWM), clicker.exe and minimal_window.exe
         launched in turn.

Nothing here passes or fails: it prints tables, writes them to a Markdown
file and draws the interval distributions with gnuplot.
"""

import argparse
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
import traceback
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)

import run_e2e  # noqa: E402  the e2e test's harness: probe, typing, focus
from run_e2e import STATUS_OFF, STATUS_ON, StepError, centre, parse_rect, wait_for, windows_path  # noqa: E402
from timing_stats import (TargetLog, cpu_ns, fmt, percentile, plot_cumulative, ratio, status_fields,  # noqa: E402
                          thread_wakeups, wakeups_between)
from xmap_watch import MapWatcher  # noqa: E402

# Where the target sits, clear of the centred clicker; the pointer rests on
# its middle while anything clicks.
TARGET_RECT = (20, 20, 200, 120)
TARGET_POINT = (TARGET_RECT[0] + TARGET_RECT[2] // 2, TARGET_RECT[1] + TARGET_RECT[3] // 2)
TARGET_TITLE = "^timing target$"
# Where the pointer waits while nothing may wake: over no window.
PARKED_POINT = (1000, 740)

# SetTimer raises any period below USER_TIMER_MINIMUM to it, on Windows as
# under Wine: A and C cannot tick faster than this.
TIMER_MINIMUM_MS = 10
# The first clicks of a run are left out: the first tick of a new timer
# may come late and its followers early (the process opens its X
# connection at its first SetCursorPos), and F5 may still be on its way.
WARMUP_CLICKS = 5
CLICKERS = ("A", "B", "C")
NAMES = {"A": "clicker.exe", "B": "xdotool", "C": "reference"}


def log(message):
    run_e2e.log(message)


# -- the wine server ----------------------------------------------------------

def wineserver_pid(prefix):
    """The wine server of prefix: it works in /tmp/.../server-DEV-INODE of the prefix folder."""
    info = os.stat(prefix)
    suffix = f"/server-{info.st_dev:x}-{info.st_ino:x}"
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm", encoding="ascii", errors="replace") as f:
                if not f.read().startswith("wineserver"):
                    continue
            if os.readlink(f"/proc/{entry}/cwd").endswith(suffix):
                return int(entry)
        except OSError:
            continue
    return None


# -- the bench -------------------------------------------------------------------

class Bench:
    def __init__(self, args):
        self.args = args
        self.h = run_e2e.Harness(types.SimpleNamespace(work_dir=args.work_dir, window_probe=args.window_probe,
                                                       clicker=args.clicker))
        self.log = TargetLog(os.path.join(args.work_dir, "presses.txt"))
        self.prefix = os.environ["WINEPREFIX"]
        self.clicker = None
        self.clicker_facts = None
        self.clicked = False  # the clicker has clicked and been stopped
        # Opened first and held to the end: besides timing the start-ups,
        # it keeps Xvfb from resetting itself (and refusing connections for
        # a moment) whenever the bench has just ended every other client.
        self.watcher = MapWatcher()

    # -- set-up --------------------------------------------------------------

    def start_target(self):
        if os.path.exists(self.log.path):
            os.remove(self.log.path)
        self.h.spawn(self.args.timing_target, windows_path(self.log.path), *[str(v) for v in TARGET_RECT])
        if not wait_for(lambda: self.log.poll() is not None and self.log.frequency, timeout=30):
            raise StepError("timing_target did not start")

    def start_clicker(self):
        self.clicker = self.h.spawn(self.args.clicker, stderr_path=os.path.join(self.args.work_dir, "clicker.log"))
        self.clicker_facts = self.h.window("--wait", "30")
        if not self.clicker_facts:
            raise StepError("clicker.exe's window did not open")

    def target_in_front(self):
        """The target active, with the X keyboard focus and the pointer on it, and nothing clicking."""
        self.h.click(TARGET_POINT)
        self.h.focus_x_window(TARGET_TITLE)
        if not wait_for(lambda: self.h.probe("--class", "TimingTargetWindow").get("foreground") == "1", timeout=3):
            raise StepError("timing_target did not become the active window")
        time.sleep(0.3)  # the click just made has reached it

    # -- one run ----------------------------------------------------------------

    def sample_at(self, count, pids, timeout):
        """(presses, CPU ns of each pid) read as soon as the target has seen count presses."""
        deadline = time.monotonic() + timeout
        while True:
            seen = self.log.poll()
            if seen >= count:
                return seen, [cpu_ns(pid) for pid in pids]
            if time.monotonic() > deadline:
                raise StepError(f"only {seen} of {count} presses within {timeout:.0f} s")
            time.sleep(0.005)

    def run_once(self, kind, delay, clicks):
        """Intervals (ms) and CPU figures of one clicker at one delay."""
        wanted = WARMUP_CLICKS + clicks + 1
        # B and C end by themselves: enough clicks beyond the last one used
        # that they are still running when their CPU time is read.
        period = max(delay, TIMER_MINIMUM_MS) if kind != "B" else delay
        extra = max(10, math.ceil(400 / period))
        timeout = wanted * period * 4 / 1000 + 15
        if kind == "A" and not self.h.type_delay(self.clicker_facts, str(delay)):
            raise StepError(f"typing {delay} did not reach clicker.exe's box")
        self.target_in_front()
        mark = self.log.poll()
        proc = None
        if kind == "A":
            self.h.xdotool("key", "F5")
            own = self.clicker.pid
        elif kind == "B":
            proc = subprocess.Popen(["xdotool", "click", "--repeat", str(wanted + extra), "--delay", str(delay), "1"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            own = proc.pid
        else:
            proc = self.h.spawn(self.args.reference_clicker, str(delay), str(wanted + extra))
            own = proc.pid
        server = wineserver_pid(self.prefix)
        try:
            first = self.sample_at(mark + WARMUP_CLICKS, [own, server], timeout)
            last = self.sample_at(mark + wanted, [own, server], timeout)
        finally:
            if kind == "A":
                self.h.xdotool("key", "F6")
                if not self.h.wait_status(STATUS_OFF):
                    self.h.click(centre(parse_rect(self.clicker_facts[f"child.{run_e2e.STOP_ID}.rect"])))
                    if not self.h.wait_status(STATUS_OFF):
                        raise StepError("neither F6 nor 停止 stopped clicker.exe")
            else:
                try:
                    proc.wait(timeout=timeout)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        time.sleep(0.3)
        self.clicked = self.clicked or kind == "A"
        self.log.poll()
        presses = self.log.ms(self.log.presses[mark + WARMUP_CLICKS:mark + wanted])
        intervals = [b - a for a, b in zip(presses, presses[1:])]
        counted = last[0] - first[0]
        own_ns = last[1][0] - first[1][0] if None not in (first[1][0], last[1][0]) else None
        server_ns = last[1][1] - first[1][1] if None not in (first[1][1], last[1][1]) else None
        return {"kind": kind, "delay": delay, "intervals": intervals, "span_ms": presses[-1] - presses[0],
                "counted": counted, "own_ns": own_ns, "server_ns": server_ns}

    def timing(self):
        runs = []
        for round_index in range(self.args.rounds):
            for delay in self.args.delays:
                for kind in CLICKERS:
                    clicks = self.args.clicks_for(delay)
                    for attempt in range(2):
                        try:
                            run = self.run_once(kind, delay, clicks)
                            break
                        except StepError as error:
                            log(f"round {round_index + 1}, {delay} ms, {NAMES[kind]}: {error}"
                                + ("; once more" if attempt == 0 else "; left out"))
                            run = None
                    if run is None:
                        continue
                    run["round"] = round_index + 1
                    runs.append(run)
                    median = statistics.median(run["intervals"])
                    log(f"round {round_index + 1}, {delay:>3} ms, {NAMES[kind]:<11}: "
                        f"{len(run['intervals'])} intervals, median {median:.2f} ms")
        return runs

    # -- idle ---------------------------------------------------------------------

    def idle(self, seconds):
        """Context switches of each thread over seconds with the pointer parked and no key pressed."""
        if not self.clicked:
            self.run_once("A", 10, 50)
        minimal = self.h.spawn(self.args.minimal_window)
        fresh = self.h.spawn(self.args.clicker, stderr_path=os.path.join(self.args.work_dir, "clicker-fresh.log"))
        if not wait_for(lambda: self.h.probe("--all").get("windows") == "2", timeout=30) or not \
                self.h.window("--class", "MinimalWindow", "--wait", "30"):
            raise StepError("the programs to watch idle did not all open")
        watched = {"clicker.exe, clicked then stopped": self.clicker.pid,
                   "clicker.exe, never started": fresh.pid, "minimal_window.exe": minimal.pid}
        self.h.move(PARKED_POINT)
        time.sleep(3)  # paints and the probe's messages are over
        before = {name: thread_wakeups(pid) for name, pid in watched.items()}
        time.sleep(seconds)
        after = {name: thread_wakeups(pid) for name, pid in watched.items()}
        result = {name: wakeups_between(before[name], after[name], pid) for name, pid in watched.items()}
        for proc in (fresh, minimal):
            proc.kill()
            proc.wait()
        return result

    # -- start-up and memory ----------------------------------------------------------

    def startup(self, runs):
        """Launch to mapped window and peak resident memory, the two programs in turn."""
        watcher = self.watcher
        programs = {"clicker.exe": self.args.clicker, "minimal_window.exe": self.args.minimal_window}
        results = {name: [] for name in programs}
        for index in range(runs + 1):  # the first round warms the page cache and is not kept
            for name, exe in programs.items():
                start = time.monotonic()
                proc = subprocess.Popen(["wine", exe], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.h.quiet_env)
                mapped = watcher.wait_for_pid(proc.pid, start, timeout=30)
                time.sleep(1.0)  # painted and settled: the peak is reached
                memory = status_fields(f"/proc/{proc.pid}/status", "VmHWM", "VmRSS", "RssAnon",
                                       "RssFile") if proc.poll() is None else {}
                proc.kill()
                proc.wait()
                time.sleep(0.3)
                if index and mapped is not None and memory:
                    results[name].append({"ms": (mapped - start) * 1000, "hwm_kb": memory["VmHWM"],
                                          "rss_kb": memory["VmRSS"], "anon_kb": memory["RssAnon"],
                                          "file_kb": memory["RssFile"]})
        return results


# -- figures -------------------------------------------------------------------------

def summarize(runs):
    table = {}
    for run in runs:
        table.setdefault((run["delay"], run["kind"]), []).append(run)
    summary = {}
    for (delay, kind), group in table.items():
        intervals = [v for run in group for v in run["intervals"]]
        span = sum(run["span_ms"] for run in group)
        # CPU per click: the median over the runs, not the pooled sum. The
        # machine is shared, and one run during someone else's build can
        # cost double; the median of three shrugs that off.
        with_cpu = [run for run in group
                    if run["own_ns"] is not None and run["server_ns"] is not None and run["counted"] > 0]
        own = statistics.median(run["own_ns"] / run["counted"] / 1000 for run in with_cpu) if with_cpu else None
        server = statistics.median(run["server_ns"] / run["counted"] / 1000 for run in with_cpu) if with_cpu else None
        summary[(delay, kind)] = {
            "runs": len(group), "intervals": intervals, "n": len(intervals),
            "rate_ratio": len(intervals) * delay / span,
            "median": statistics.median(intervals), "p99": percentile(intervals, 0.99), "max": max(intervals),
            "over": sum(1 for v in intervals if v > 2 * delay),
            "own_us": own, "server_us": server,
            # What each clicker is charged: B's clicks cost the wine server
            # too, but in the X driver of the target, not in xdotool.
            "cpu_us": None if own is None else own if kind == "B" else statistics.median(
                (run["own_ns"] + run["server_ns"]) / run["counted"] / 1000 for run in with_cpu),
        }
    return summary


def timing_tables(summary, delays):
    lines = ["| delay | clicker | intervals | rate / requested | median ms | p99 ms | max ms | > 2×delay "
             "| CPU µs/click, median of runs (own + wineserver) |",
             "| ---: | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for delay in delays:
        for kind in CLICKERS:
            s = summary.get((delay, kind))
            if not s:
                continue
            if kind == "B":
                cpu = f"{fmt(s['cpu_us'], 0)} (wineserver {fmt(s['server_us'], 0)} not counted)"
            else:
                cpu = f"{fmt(s['cpu_us'], 0)} ({fmt(s['own_us'], 0)} + {fmt(s['server_us'], 0)})"
            lines.append(f"| {delay} ms | {kind} {NAMES[kind]} | {s['n']} | {s['rate_ratio']:.3f} | "
                         f"{s['median']:.2f} | {s['p99']:.2f} | {s['max']:.2f} | {s['over']} | {cpu} |")
    lines += ["", "clicker.exe (A) over the reference (C) and over xdotool (B):", "",
              "| delay | rate A/C | median A/C | p99 A/C | max A/C | CPU A/C | rate A/B | median A/B | p99 A/B "
              "| CPU A/B |",
              "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for delay in delays:
        a, b, c = (summary.get((delay, k)) for k in CLICKERS)
        if not a:
            continue
        cells = []
        for other in (c, b):
            keys = ("rate_ratio", "median", "p99", "max", "cpu_us") if other is c else \
                ("rate_ratio", "median", "p99", "cpu_us")
            cells += [ratio(a[k], other[k]) if other else "–" for k in keys]
        lines.append(f"| {delay} ms | " + " | ".join(cells) + " |")
    return lines


def idle_table(idle, seconds):
    lines = [f"| program | thread | context switches in {seconds:.0f} s | timeslices |", "| --- | --- | ---: | ---: |"]
    for name, threads in idle.items():
        for t in threads:
            label = f"{t['tid']} {t['name']}" + (" (main)" if t["main"] else "")
            lines.append(f"| {name} | {label} | {t['switches']} | {t['slices']} |")
    return lines


def startup_table(startup):
    columns = ("ms", "hwm_kb", "rss_kb", "anon_kb", "file_kb")
    rows = {name: ({c: statistics.median(r[c] for r in runs) for c in columns},
                   min(r["ms"] for r in runs), max(r["ms"] for r in runs), len(runs))
            for name, runs in startup.items() if runs}
    lines = ["| program | launches | to mapped window, median (min–max) ms | VmHWM KiB | VmRSS KiB "
             "| of which anonymous | of which files |",
             "| --- | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for name, (m, low, high, n) in rows.items():
        lines.append(f"| {name} | {n} | {m['ms']:.0f} ({low:.0f}–{high:.0f}) | {m['hwm_kb']:.0f} | {m['rss_kb']:.0f} "
                     f"| {m['anon_kb']:.0f} | {m['file_kb']:.0f} |")
    if len(rows) == 2:
        a, z = rows["clicker.exe"][0], rows["minimal_window.exe"][0]
        lines += ["", "clicker.exe / minimal_window.exe (medians): " + ", ".join(
            f"{label} {a[c] / z[c]:.2f}" for label, c in (("start-up", "ms"), ("VmHWM", "hwm_kb"),
                                                          ("VmRSS", "rss_kb"), ("anonymous", "anon_kb"),
                                                          ("files", "file_kb")))]
    return lines


def plot(summary, delays, path, work):
    """One panel per delay: the share of intervals up to each length, per clicker."""
    def period_note(delay):
        period = max(delay, TIMER_MINIMUM_MS)
        return period, (f"SetTimer: {period} ms" if period != delay else "")

    plot_cumulative({key: s["intervals"] for key, s in summary.items()}, delays, CLICKERS, NAMES, path, work,
                    period_note)


# -- main ----------------------------------------------------------------------------

def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("clicker", "timing_target", "reference_clicker", "minimal_window", "window_probe"):
        parser.add_argument(f"--{name.replace('_', '-')}", required=True)
    parser.add_argument("--delays", default="1,10,16,50,100")
    parser.add_argument("--clicks", type=int, default=200, help="intervals kept per run")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--startup-runs", type=int, default=15)
    parser.add_argument("--measure", default="timing,idle,startup", help="which measurements, comma-separated")
    parser.add_argument("--table", required=True, help="Markdown file for the tables")
    parser.add_argument("--plot", required=True, help="PNG of the interval distributions")
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()
    args.delays = [int(v) for v in args.delays.split(",")]
    args.clicks_for = lambda delay: args.clicks
    args.work_dir = os.path.abspath(args.work_dir or tempfile.mkdtemp(prefix="click-bench-"))
    os.makedirs(args.work_dir, exist_ok=True)
    wanted = set(args.measure.split(","))

    bench = Bench(args)
    out = [f"Measured {time.strftime('%Y-%m-%d %H:%M')} on {os.cpu_count()} cores, "
           f"{subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}, "
           f"Xvfb {os.environ.get('DISPLAY')}.", ""]
    raw = {}
    failed = []

    def timing():
        runs = bench.timing()
        raw["timing"] = runs
        summary = summarize(runs)
        kinds = bench.log.kinds
        plot(summary, args.delays, os.path.abspath(args.plot), args.work_dir)
        return ([f"Click timing: {args.rounds} rounds of A B C per delay, {args.clicks} intervals per run after "
                 f"{WARMUP_CLICKS} clicks of warm-up. A and C cannot tick faster than SetTimer's "
                 f"{TIMER_MINIMUM_MS} ms.", ""] + timing_tables(summary, args.delays)
                + ["", f"Messages at the target: {kinds['D']} WM_LBUTTONDOWN, {kinds['B']} WM_LBUTTONDBLCLK, "
                       f"{kinds['U']} WM_LBUTTONUP (the bench's own clicks included).", ""])

    def idle():
        raw["idle"] = bench.idle(args.idle_seconds)
        return ([f"Idle: wake-ups over {args.idle_seconds:.0f} s, the pointer over no window, no key pressed.", ""]
                + idle_table(raw["idle"], args.idle_seconds) + [""])

    def startup():
        bench.h.end_all()
        time.sleep(1)
        raw["startup"] = bench.startup(args.startup_runs)
        return ([f"Start-up: launch (wine EXE) to the X MapNotify of its window, and memory 1 s later "
                 f"(medians; VmRSS split into anonymous pages and pages of mapped files); "
                 f"the two programs in turn, {args.startup_runs} launches each after one of each not kept.", ""]
                + startup_table(raw["startup"]) + [""])

    # Each measurement on its own: one that fails costs its own figures only.
    try:
        if wanted & {"timing", "idle"}:
            bench.start_target()
            bench.start_clicker()
        for name, measurement in (("timing", timing), ("idle", idle), ("startup", startup)):
            if name not in wanted:
                continue
            try:
                out += measurement()
            except Exception as error:  # noqa: BLE001  reported, and the next measurement still runs
                traceback.print_exc()
                failed.append(name)
                out += [f"{name}: failed ({type(error).__name__}: {error})", ""]
    finally:
        bench.h.end_all()
        with open(os.path.join(args.work_dir, "raw.json"), "w", encoding="utf-8") as f:
            json.dump(raw, f)
    text = "\n".join(out)
    print()
    print(text)
    with open(args.table, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    print(f"\ntables: {args.table}\nplot: {args.plot}\nraw figures: {os.path.join(args.work_dir, 'raw.json')}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
