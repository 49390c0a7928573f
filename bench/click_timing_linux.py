#!/usr/bin/python3
"""How evenly and how cheaply the native clicker (GTK 4 on X11) clicks, how
long it takes to show its window, how much memory it holds and whether it
stays asleep while off, each beside what the same system does at the least.
The native counterpart of click_timing.py.

Run through click_timing_linux.sh, which builds the programs. This starts an
Xvfb display and a D-Bus session of its own (tests/linux/harness.py) and
ends them afterwards. Three measurements:

timing   For each delay, three clickers in turn, A B C A B C ..., all
         clicking bench/linux/timing_target, which stamps every press with
         CLOCK_MONOTONIC to the microsecond:
           A  build/linux/clicker, used as a person would: the delay typed
              into its box, then F5 pressed (xdotool) while the target has
              the X focus and the pointer, F6 to end
           B  xdotool click --repeat N --delay D 1
           C  floor_clicker D N: a timerfd and the same five calls per
              tick, nothing else
         CPU per click from /proc/PID/task/*/schedstat (first field,
         nanoseconds) over the same presses: the clicker's own process
         (every thread), and Xvfb's, which serves every clicker's requests
         and hands each press to the target, A's, B's and C's alike.
idle     The context switches and timeslices of each thread over ten idle
         seconds: the clicker after clicking, a clicker never started and
         the minimal GTK window, first with the X focus elsewhere, then the
         clicker and the minimal window each with the focus in its text box
         once GTK has stopped blinking the text cursor.
startup  Launch to mapped window (an X MapNotify of the window whose
         _NET_WM_PID is the process, see xmap_watch.py) and memory a second
         later, the clicker and minimal_gtk_window launched in turn.

Nothing here passes or fails: it prints tables, writes them to a Markdown
file (with the team's goals beside the figures) and draws the interval
distributions with gnuplot.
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "linux"))
sys.path.insert(0, HERE)

import atspi_tree  # noqa: E402
import harness as h  # noqa: E402  the native tests' desk: Xvfb, D-Bus, xdotool
from harness import StepError, log, wait_for  # noqa: E402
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
# Displays this bench may take; others on the machine are someone else's.
BENCH_DISPLAYS = range(50, 60)

# The first clicks of a run are left out: the first tick of a new timer
# may come before the X connection is warm, and F5 may still be on its way.
WARMUP_CLICKS = 5
CLICKERS = ("A", "B", "C")
NAMES = {"A": "clicker", "B": "xdotool", "C": "floor_clicker"}
# GTK stops blinking a text cursor this long after the last key
# (gtk-cursor-blink-timeout, 10 s by default); idle is counted after it.
CURSOR_BLINK_TIMEOUT_S = 10

# The team's goals, reported against; nothing fails on them.
GOAL_RATE = 0.99
GOAL_MEDIAN_OFF = 0.02
GOAL_CPU_OVER_FLOOR = 1.2
GOAL_OVER_MINIMAL = 1.2


# -- the machine -----------------------------------------------------------------

def load_average():
    with open("/proc/loadavg", encoding="ascii") as f:
        return float(f.read().split()[0])


def cpu_busy_ticks():
    """(busy, total) clock ticks of all cores since boot, from /proc/stat."""
    with open("/proc/stat", encoding="ascii") as f:
        fields = [int(v) for v in f.readline().split()[1:]]
    idle = fields[3] + fields[4]  # idle and iowait
    return sum(fields) - idle, sum(fields)


def clock_gaps(tool, seconds=10):
    """What bench/linux/clock_gaps saw: how often the machine stopped a running thread, as a dict."""
    if not tool:
        return None
    done = subprocess.run([tool, str(seconds)], capture_output=True, text=True, timeout=seconds + 30)
    return {k: float(v) for k, v in (pair.split("=") for pair in done.stdout.split())} if done.returncode == 0 else None


def describe_gaps(gaps):
    if not gaps:
        return "not measured"
    return (f"a thread spinning on CLOCK_MONOTONIC for {gaps['seconds']:.0f} s was stopped "
            f"{gaps['gaps_over_1ms']:.0f} times for over 1 ms ({gaps['gaps_over_5ms']:.0f} over 5 ms, "
            f"{gaps['gaps_over_20ms']:.0f} over 20 ms, the longest {gaps['longest_ms']:.0f} ms): "
            f"{gaps['lost_ms'] / (gaps['seconds'] * 10):.1f} % of the time lost")


def xvfb_pid(display):
    """Xvfb writes its process id into the display's lock file."""
    with open(f"/tmp/.X{display.lstrip(':')}-lock", encoding="ascii") as f:
        return int(f.read().strip())


def free_display():
    for number in BENCH_DISPLAYS:
        if not h._display_taken(number):  # noqa: SLF001  the harness's own test of a display in use
            return f":{number}"
    raise StepError(f"no free display among :{BENCH_DISPLAYS.start}-:{BENCH_DISPLAYS.stop - 1}")


# -- the bench -------------------------------------------------------------------

class Bench:
    def __init__(self, args, session):
        self.args = args
        self.session = session
        self.log = TargetLog(os.path.join(args.work_dir, "presses.txt"))
        self.xvfb = xvfb_pid(session.display)
        self.clicker = None
        self.clicker_window = None
        self.entry_point = None
        self.target = None
        self.target_window = None
        self.clicked = False  # the clicker has clicked and been stopped
        # Opened first and held to the end: besides timing the start-ups,
        # it keeps a client on the display whatever else comes and goes.
        self.watcher = MapWatcher()

    # -- set-up --------------------------------------------------------------

    def start_target(self):
        if os.path.exists(self.log.path):
            os.remove(self.log.path)
        self.target = self.session.spawn([self.args.timing_target, self.log.path, *TARGET_RECT])
        if not wait_for(lambda: self.log.poll() is not None and self.log.frequency, timeout=30):
            raise StepError("timing_target did not start")
        self.target_window = h.wait_window(TARGET_TITLE)

    def start_clicker(self):
        self.clicker = self.session.spawn([self.args.clicker], name="clicker")
        self.clicker_window = h.wait_window(f"^{h.TITLE}$", timeout=30)
        x, y, _, _ = h.window_geometry(self.clicker_window)
        ex, ey, ew, eh = h.RECTS["delay_entry"]
        self.entry_point = (x + ex + ew // 2, y + ey + eh // 2)
        if not atspi_tree.wait_window(h.TITLE, self.clicker.pid):
            raise StepError("the clicker's window did not show on the accessibility bus")

    def clicker_widgets(self):
        return atspi_tree.read_window(h.TITLE, self.clicker.pid)

    def type_delay(self, delay):
        """The delay typed into the clicker's box as a person would: click into it, select all, type."""
        text = str(delay)
        for attempt in range(3):
            h.focus(self.clicker_window)
            h.click(*self.entry_point)
            h.key("ctrl+a")
            h.type_text(text)
            if wait_for(lambda: (w := self.clicker_widgets()) and (e := w.find(role="text")) and e.text == text,
                        timeout=3):
                if attempt:
                    log(f"typing {text} took {attempt + 1} tries")
                return
        raise StepError(f"typing {text} did not reach the clicker's box")

    def target_in_front(self):
        """The target with the X keyboard focus and the pointer on its middle, nothing clicking."""
        h.focus(self.target_window)
        h.move(*TARGET_POINT)
        time.sleep(0.3)

    def stop_clicker(self):
        h.key("F6")
        if wait_for(lambda: (w := self.clicker_widgets()) and w.find(text=h.STATUS_OFF), timeout=3):
            return
        x, y, _, _ = h.window_geometry(self.clicker_window)
        sx, sy, sw, sh = h.RECTS["stop_button"]
        h.click(x + sx + sw // 2, y + sy + sh // 2)
        if not wait_for(lambda: (w := self.clicker_widgets()) and w.find(text=h.STATUS_OFF), timeout=3):
            raise StepError("neither F6 nor 停止 stopped the clicker")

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
        extra = max(10, math.ceil(400 / delay))
        timeout = wanted * delay * 4 / 1000 + 15
        if kind == "A":
            self.type_delay(delay)
        self.target_in_front()
        mark = self.log.poll()
        proc = None
        if kind == "A":
            h.key("F5")
            own = self.clicker.pid
        elif kind == "B":
            proc = subprocess.Popen(["xdotool", "click", "--repeat", str(wanted + extra), "--delay", str(delay), "1"],
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            own = proc.pid
        else:
            proc = self.session.spawn([self.args.floor_clicker, delay, wanted + extra])
            own = proc.pid
        try:
            first = self.sample_at(mark + WARMUP_CLICKS, [own, self.xvfb], timeout)
            threads_first = [thread_wakeups(pid) for pid in (own, self.xvfb, self.target.pid)]
            last = self.sample_at(mark + wanted, [own, self.xvfb], timeout)
            threads_last = [thread_wakeups(pid) for pid in (own, self.xvfb, self.target.pid)]
        finally:
            if kind == "A":
                self.stop_clicker()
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

        def spent(i):
            return last[1][i] - first[1][i] if None not in (first[1][i], last[1][i]) else None

        return {"kind": kind, "delay": delay, "intervals": intervals, "span_ms": presses[-1] - presses[0],
                "counted": last[0] - first[0], "own_ns": spent(0), "x_ns": spent(1),
                # Which threads worked while it clicked, how often each woke and how long each waited for a
                # core: the clicker's, the X server's and the target's.
                **{key: wakeups_between(threads_first[i], threads_last[i], pid) for i, (key, pid) in enumerate(
                    (("threads", own), ("x_threads", self.xvfb), ("target_threads", self.target.pid)))}}

    def timing(self):
        runs = []
        for round_index in range(self.args.rounds):
            for delay in self.args.delays:
                for kind in CLICKERS:
                    clicks = self.args.clicks_for(delay)
                    run = None
                    for attempt in range(2):
                        try:
                            run = self.run_once(kind, delay, clicks)
                            break
                        except StepError as error:
                            log(f"round {round_index + 1}, {delay} ms, {NAMES[kind]}: {error}"
                                + ("; once more" if attempt == 0 else "; left out"))
                    if run is None:
                        continue
                    run["round"] = round_index + 1
                    run["load"] = load_average()
                    runs.append(run)
                    log(f"round {round_index + 1}, {delay:>3} ms, {NAMES[kind]:<13}: "
                        f"{len(run['intervals'])} intervals, median {statistics.median(run['intervals']):.3f} ms, "
                        f"load {run['load']:.2f}")
        return runs

    # -- idle ---------------------------------------------------------------------

    def count_idle(self, watched, seconds):
        """Each watched process's threads' wake-ups over seconds; the caller has parked the pointer and let the
        programs settle."""
        before = {name: thread_wakeups(pid) for name, pid in watched.items()}
        time.sleep(seconds)
        after = {name: thread_wakeups(pid) for name, pid in watched.items()}
        return {name: wakeups_between(before[name], after[name], pid) for name, pid in watched.items()}

    def focus_text_box(self, window, point):
        """The X focus to window and GTK's to its text box (a click there), then the cursor's blinking waited out."""
        h.focus(window)
        h.click(*point)
        h.move(*PARKED_POINT)
        time.sleep(CURSOR_BLINK_TIMEOUT_S + 2)

    def idle(self, seconds):
        if not self.clicked:
            self.run_once("A", 10, 50)
        minimal = self.session.spawn([self.args.minimal_window], name="minimal_gtk_window")
        fresh = self.session.spawn([self.args.clicker], name="clicker-fresh")
        minimal_window = h.wait_window("^minimal window$", timeout=30)
        if not wait_for(lambda: len(h.search(f"^{h.TITLE}$")) == 2, timeout=30):
            raise StepError("the second clicker did not open")
        # The fresh clicker sits on the first (both are centred); the first
        # is brought back above it for its text box to be clicked.
        subprocess.run(["xdotool", "windowraise", str(self.clicker_window)], check=False)
        h.focus(self.target_window)
        h.move(*PARKED_POINT)  # leaving a window is an event to it: done before the programs settle
        # The paints and the accessibility bus's first exchanges are over, and so is the blinking of a
        # text cursor: GTK without a window manager may take a new window for the active one.
        time.sleep(CURSOR_BLINK_TIMEOUT_S + 2)
        watched = {"clicker, clicked then stopped": self.clicker.pid, "clicker, never started": fresh.pid,
                   "minimal_gtk_window": minimal.pid}
        result = {}
        for name, threads in self.count_idle(watched, seconds).items():
            result[f"{name}; the X focus elsewhere"] = threads
        mx, my, mw, mh = h.window_geometry(minimal_window)
        for name, pid, window, point, title in (
                ("clicker, clicked then stopped", self.clicker.pid, self.clicker_window, self.entry_point, h.TITLE),
                ("minimal_gtk_window", minimal.pid, minimal_window, (mx + mw // 2, my + mh // 2), "minimal window")):
            self.focus_text_box(window, point)
            threads = self.count_idle({name: pid}, seconds)[name]
            result[f"{name}; the X focus in its text box, cursor no longer blinking"] = threads
            # Checked afterwards: reading the widgets over the accessibility bus wakes the program.
            widgets = atspi_tree.read_window(title, pid)
            focused = widgets.focused() if widgets else None
            if focused is None or focused.role != "text":
                log(f"{name}: the keyboard focus was on {focused!r}, not in the text box")
        h.focus(self.target_window)
        for proc in (fresh, minimal):
            self.session.end(proc)
        return result

    # -- start-up and memory ----------------------------------------------------------

    def startup(self, runs):
        """Launch to mapped window and memory a second later, the two programs in turn."""
        programs = {"clicker": self.args.clicker, "minimal_gtk_window": self.args.minimal_window}
        results = {name: [] for name in programs}
        for index in range(runs + 1):  # the first round warms the page cache and is not kept
            for name, exe in programs.items():
                start = time.monotonic()
                proc = self.session.spawn([exe], name=f"startup-{name}")
                mapped = self.watcher.wait_for_pid(proc.pid, start, timeout=30)
                time.sleep(1.0)  # painted and settled: the peak is reached
                memory = status_fields(f"/proc/{proc.pid}/status", "VmHWM", "VmRSS", "RssAnon", "RssFile",
                                       "Threads") if proc.poll() is None else {}
                self.session.end(proc)
                self.session.processes.remove(proc)
                time.sleep(0.3)
                if index and mapped is not None and memory:
                    results[name].append({"ms": (mapped - start) * 1000, "hwm_kb": memory["VmHWM"],
                                          "rss_kb": memory["VmRSS"], "anon_kb": memory["RssAnon"],
                                          "file_kb": memory["RssFile"], "threads": memory["Threads"]})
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
        with_cpu = [run for run in group if run["own_ns"] is not None and run["x_ns"] is not None and run["counted"]]

        def per_click(spent):
            return statistics.median(spent(run) / run["counted"] / 1000 for run in with_cpu) if with_cpu else None

        summary[(delay, kind)] = {
            "runs": len(group), "intervals": intervals, "n": len(intervals),
            "rate_ratio": len(intervals) * delay / span,
            "median": statistics.median(intervals), "p99": percentile(intervals, 0.99), "max": max(intervals),
            "over": sum(1 for v in intervals if v > 2 * delay),
            "own_us": per_click(lambda run: run["own_ns"]), "x_us": per_click(lambda run: run["x_ns"]),
            "cpu_us": per_click(lambda run: run["own_ns"] + run["x_ns"]),
        }
    return summary


def timing_tables(summary, delays):
    lines = ["| delay | clicker | intervals | rate / requested | median ms | p99 ms | max ms | > 2×delay "
             "| CPU µs/click, median of runs (own + Xvfb) |",
             "| ---: | --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for delay in delays:
        for kind in CLICKERS:
            s = summary.get((delay, kind))
            if not s:
                continue
            lines.append(f"| {delay} ms | {kind} {NAMES[kind]} | {s['n']} | {s['rate_ratio']:.3f} | "
                         f"{s['median']:.3f} | {s['p99']:.3f} | {s['max']:.2f} | {s['over']} | "
                         f"{fmt(s['cpu_us'], 0)} ({fmt(s['own_us'], 0)} + {fmt(s['x_us'], 0)}) |")
    lines += ["", "The clicker (A) over the floor (C) and over xdotool (B); CPU is own + Xvfb unless said:", "",
              "| delay | rate A/C | median A/C | p99 A/C | max A/C | CPU A/C | own CPU A/C | rate A/B | median A/B "
              "| p99 A/B | CPU A/B | own CPU A/B |",
              "| ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for delay in delays:
        a, b, c = (summary.get((delay, k)) for k in CLICKERS)
        if not a:
            continue
        cells = []
        for other, keys in ((c, ("rate_ratio", "median", "p99", "max", "cpu_us", "own_us")),
                            (b, ("rate_ratio", "median", "p99", "cpu_us", "own_us"))):
            cells += [ratio(a[k], other[k]) if other else "–" for k in keys]
        lines.append(f"| {delay} ms | " + " | ".join(cells) + " |")
    return lines


def paired_cpu_ratios(runs, delay, spent):
    """spent(A's run) over spent(C's run), per click, for each round in which both ran at delay."""
    ratios = []
    for r in sorted({run["round"] for run in runs}):
        pair = {run["kind"]: run for run in runs if run["delay"] == delay and run["round"] == r
                and run["counted"] and run["own_ns"] is not None and run["x_ns"] is not None}
        if "A" in pair and "C" in pair:
            ratios.append(spent(pair["A"]) / pair["A"]["counted"] / (spent(pair["C"]) / pair["C"]["counted"]))
    return ratios


def cpu_rounds_table(runs, delays):
    """A's CPU per click over C's, round by round: the spread that the medians above hide."""
    rounds = sorted({run["round"] for run in runs})
    lines = ["| delay | " + " | ".join(f"round {r}: own + Xvfb, own" for r in rounds) + " |",
             "| ---: | " + " | ".join("---:" for _ in rounds) + " |"]
    for delay in delays:
        both = paired_cpu_ratios(runs, delay, lambda run: run["own_ns"] + run["x_ns"])
        own = paired_cpu_ratios(runs, delay, lambda run: run["own_ns"])
        cells = [f"{b:.2f}, {o:.2f}" for b, o in zip(both, own)]
        cells += ["–"] * (len(rounds) - len(cells))
        lines.append(f"| {delay} ms | " + " | ".join(cells) + " |")
    return lines


def clicking_threads_table(runs, delays):
    """Per delay, each thread of the clicker (A) and of the floor (C) that ran while they clicked, and the
    X server and the target beside them."""
    lines = ["| delay | clicker | process: thread | context switches per click | CPU µs per click "
             "| µs waited for a core per click |",
             "| ---: | --- | --- | ---: | ---: | ---: |"]
    for delay in delays:
        for kind in ("A", "C"):
            group = [run for run in runs if run["delay"] == delay and run["kind"] == kind and run["counted"]]
            names = {}
            for run in group:
                for key, process in (("threads", NAMES[kind]), ("x_threads", "Xvfb"), ("target_threads", "target")):
                    for t in run.get(key, []):
                        label = f"{process}: " + ("main" if t["main"] else t["name"])
                        names.setdefault(label, []).append(
                            [t[f] / run["counted"] for f in ("switches", "cpu_us", "waited_us")])
            for label, values in names.items():
                switches, cpu, waited = (statistics.median(v[i] for v in values) for i in range(3))
                if switches or cpu:
                    lines.append(f"| {delay} ms | {kind} {NAMES[kind]} | {label} | {switches:.2f} | {cpu:.1f} "
                                 f"| {waited:.1f} |")
    return lines


def idle_table(idle, seconds):
    """One row per program and state, its threads summed; the threads that woke named (raw.json has each)."""
    lines = [f"| program | threads | context switches in {seconds:.0f} s | timeslices | CPU µs | threads that woke |",
             "| --- | ---: | ---: | ---: | ---: | --- |"]
    for name, threads in idle.items():
        woke = [f"{'main' if t['main'] else t['name']} {t['switches']}" for t in threads if t["switches"]]
        lines.append(f"| {name} | {len(threads)} | {sum(t['switches'] for t in threads)} "
                     f"| {sum(t['slices'] for t in threads)} | {sum(t['cpu_us'] for t in threads):.0f} "
                     f"| {', '.join(woke) or 'none'} |")
    return lines


STARTUP_COLUMNS = ("ms", "hwm_kb", "rss_kb", "anon_kb", "file_kb", "threads")


def startup_medians(startup):
    return {name: ({c: statistics.median(r[c] for r in runs) for c in STARTUP_COLUMNS},
                   min(r["ms"] for r in runs), max(r["ms"] for r in runs), len(runs))
            for name, runs in startup.items() if runs}


def startup_table(startup):
    rows = startup_medians(startup)
    lines = ["| program | launches | to mapped window, median (min–max) ms | VmHWM KiB | VmRSS KiB "
             "| of which anonymous | of which files | threads |",
             "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"]
    for name, (m, low, high, n) in rows.items():
        lines.append(f"| {name} | {n} | {m['ms']:.0f} ({low:.0f}–{high:.0f}) | {m['hwm_kb']:.0f} | {m['rss_kb']:.0f} "
                     f"| {m['anon_kb']:.0f} | {m['file_kb']:.0f} | {m['threads']:.0f} |")
    if len(rows) == 2:
        a, z = rows["clicker"][0], rows["minimal_gtk_window"][0]
        lines += ["", "clicker / minimal_gtk_window (medians): " + ", ".join(
            f"{label} {a[c] / z[c]:.2f}" for label, c in (("start-up", "ms"), ("VmHWM", "hwm_kb"),
                                                          ("VmRSS", "rss_kb"), ("anonymous", "anon_kb"),
                                                          ("files", "file_kb")))]
    return lines


def goals_table(raw, delays):
    """Each goal the team set beside the figure that answers it; no verdict beyond met or missed."""
    rows = []

    def row(goal, figure, met):
        rows.append(f"| {goal} | {figure} | {'met' if met else 'missed'} |")

    summary = summarize(raw["timing"]) if raw.get("timing") else {}
    a = {d: summary[(d, "A")] for d in delays if (d, "A") in summary}
    c = {d: summary[(d, "C")] for d in delays if (d, "C") in summary}
    if a:
        rates = ", ".join(f"{d} ms {s['rate_ratio']:.3f}" for d, s in a.items())
        row(f"rate / requested ≥ {GOAL_RATE} at every delay", rates, all(s["rate_ratio"] >= GOAL_RATE for s in a.values()))
        offs = {d: s["median"] / d - 1 for d, s in a.items()}
        row(f"median within {GOAL_MEDIAN_OFF:.0%} of the delay", ", ".join(f"{d} ms {v:+.1%}" for d, v in offs.items()),
            all(abs(v) <= GOAL_MEDIAN_OFF for v in offs.values()))
    both = [d for d in a if d in c and a[d]["cpu_us"] and c[d]["cpu_us"]]
    if both:
        for label, spent in (("own + Xvfb", lambda run: run["own_ns"] + run["x_ns"]),
                             ("own process", lambda run: run["own_ns"])):
            ratios = {d: paired_cpu_ratios(raw["timing"], d, spent) for d in both}
            medians = {d: statistics.median(v) for d, v in ratios.items() if v}
            row(f"CPU per click ≤ {GOAL_CPU_OVER_FLOOR}× the floor ({label}; median of the rounds' A/C, "
                f"lowest–highest)", ", ".join(f"{d} ms {medians[d]:.2f} ({min(v):.2f}–{max(v):.2f})"
                                               for d, v in ratios.items() if v),
                all(v <= GOAL_CPU_OVER_FLOOR for v in medians.values()))
    if raw.get("idle"):
        clicked = {name.split("; ", 1)[1]: sum(t["switches"] for t in threads)
                   for name, threads in raw["idle"].items() if name.startswith("clicker, clicked")}
        row("0 idle wake-ups (the clicker after clicking)",
            ", ".join(f"{n} context switches, {where}" for where, n in clicked.items()),
            all(n == 0 for n in clicked.values()))
    rows_startup = startup_medians(raw.get("startup") or {})
    if len(rows_startup) == 2:
        a_m, z_m = rows_startup["clicker"][0], rows_startup["minimal_gtk_window"][0]
        for label, key in (("start-up", "ms"), ("peak memory (VmHWM)", "hwm_kb")):
            value = a_m[key] / z_m[key]
            row(f"{label} ≤ {GOAL_OVER_MINIMAL}× the minimal GTK window", f"{value:.2f}", value <= GOAL_OVER_MINIMAL)
    return ["| goal | measured (the clicker, A) | |", "| --- | --- | --- |"] + rows if rows else []


def plot(summary, delays, path, work):
    # Up to the 97th percentile: on a shared machine a few per cent of the
    # intervals are stalls of tens of milliseconds, which would squeeze the
    # body of every curve against the axis.
    plot_cumulative({key: s["intervals"] for key, s in summary.items()}, delays, CLICKERS, NAMES, path, work,
                    shown_up_to=0.97)


# -- main ----------------------------------------------------------------------------

def tool_version(argv):
    try:
        return subprocess.run(argv, capture_output=True, text=True, timeout=10).stdout.strip().splitlines()[0]
    except (OSError, IndexError, subprocess.TimeoutExpired):
        return "?"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for name in ("clicker", "timing_target", "floor_clicker", "minimal_window"):
        parser.add_argument(f"--{name.replace('_', '-')}", required=True)
    parser.add_argument("--clock-gaps", default=None, help="bench/linux/clock_gaps, to tell the machine's stalls")
    parser.add_argument("--display", default=None, help=f"an X display for Xvfb, :N (default: the first free of "
                                                        f":{BENCH_DISPLAYS.start}-:{BENCH_DISPLAYS.stop - 1})")
    parser.add_argument("--delays", default="1,10,16,50,100")
    parser.add_argument("--clicks", type=int, default=200, help="intervals kept per run, at least")
    parser.add_argument("--min-run-ms", type=int, default=1000,
                        help="more intervals at short delays, so that every run lasts this long")
    # Five rounds, not the Wine bench's three: on a shared machine one run's CPU per click can be half or
    # double the next one's, and the medians need more of them.
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--idle-seconds", type=float, default=10)
    parser.add_argument("--startup-runs", type=int, default=15)
    parser.add_argument("--measure", default="timing,idle,startup", help="which measurements, comma-separated")
    parser.add_argument("--table", required=True, help="Markdown file for the tables")
    parser.add_argument("--plot", required=True, help="PNG of the interval distributions")
    parser.add_argument("--work-dir", default=None)
    args = parser.parse_args()
    args.delays = [int(v) for v in args.delays.split(",")]
    args.clicks_for = lambda delay: max(args.clicks, math.ceil(args.min_run_ms / delay))
    args.work_dir = os.path.abspath(args.work_dir or tempfile.mkdtemp(prefix="click-bench-linux-"))
    os.makedirs(args.work_dir, exist_ok=True)
    wanted = set(args.measure.split(","))

    raw = {}
    failed = []
    load = {"start": load_average(), "gaps_start": clock_gaps(args.clock_gaps)}
    with h.Session(args.work_dir, display=args.display or free_display()) as session:
        # GSK_RENDERER is the clicker's to choose (cairo unless set): not inherited from whoever runs the bench.
        os.environ.pop("GSK_RENDERER", None)
        bench = Bench(args, session)
        gtk = subprocess.run(["pkg-config", "--modversion", "gtk4"], capture_output=True, text=True).stdout.strip()
        out = [f"Measured {time.strftime('%Y-%m-%d %H:%M')} on {os.cpu_count()} cores, GTK {gtk or '?'}, "
               f"{tool_version(['xdotool', 'version'])}, Xvfb {session.display}, "
               f"1-minute load average {load['start']:.2f} at the start.", ""]

        def timing():
            busy0 = cpu_busy_ticks()
            runs = bench.timing()
            busy1 = cpu_busy_ticks()
            load["timing_busy"] = (busy1[0] - busy0[0]) / max(1, busy1[1] - busy0[1])
            load["timing_loads"] = [run["load"] for run in runs]
            raw["timing"] = runs
            summary = summarize(runs)
            kinds = bench.log.kinds
            plot(summary, args.delays, os.path.abspath(args.plot), args.work_dir)
            loads = load["timing_loads"] or [0]
            return ([f"Click timing: {args.rounds} rounds of A B C per delay, at least {args.clicks} intervals per run "
                     f"(and at least {args.min_run_ms} ms of them) after {WARMUP_CLICKS} clicks of warm-up. "
                     f"The machine over these runs: both cores {load['timing_busy']:.0%} busy (every process, "
                     f"the bench's own included), 1-minute load average {min(loads):.2f}–{max(loads):.2f}.", ""]
                    + timing_tables(summary, args.delays)
                    + ["", "CPU per click, A over C in each round (A and C clicked one after the other):", ""]
                    + cpu_rounds_table(runs, args.delays)
                    + ["", f"Events at the target: {kinds['D']} presses, {kinds['U']} releases of button 1 "
                           f"(the bench's own clicks included).", "",
                       "The threads that ran while A and C clicked, and the X server's and the target's beside "
                       "them (medians over the runs; a thread that neither woke nor ran is left out):", ""]
                    + clicking_threads_table(runs, args.delays) + [""])

        def idle():
            raw["idle"] = bench.idle(args.idle_seconds)
            return ([f"Idle: wake-ups over {args.idle_seconds:.0f} s, the pointer over no window, no key pressed.", ""]
                    + idle_table(raw["idle"], args.idle_seconds) + [""])

        def startup():
            session.end_all()
            time.sleep(1)
            raw["startup"] = bench.startup(args.startup_runs)
            return ([f"Start-up: launch to the X MapNotify of its window, and memory 1 s later (medians; VmRSS "
                     f"split into anonymous pages and pages of mapped files); the two programs in turn, "
                     f"{args.startup_runs} launches each after one of each not kept. Both draw with cairo.", ""]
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
            bench.watcher.close()  # before the session ends Xvfb
            load["end"] = load_average()
            load["gaps_end"] = clock_gaps(args.clock_gaps)
            raw["load"] = load
            with open(os.path.join(args.work_dir, "raw.json"), "w", encoding="utf-8") as f:
                json.dump(raw, f)
    goals = goals_table(raw, args.delays)
    if goals:
        out += ["Against the team's goals:", ""] + goals + [""]
    out += [f"1-minute load average {load['start']:.2f} at the start, {load['end']:.2f} at the end.", "",
            f"Stalls of the machine itself, before the bench: {describe_gaps(load['gaps_start'])}; after it: "
            f"{describe_gaps(load['gaps_end'])}. A timer of any program here fires late by as much.", ""]
    text = "\n".join(out)
    print()
    print(text)
    with open(args.table, "w", encoding="utf-8") as f:
        f.write(text + "\n")
    print(f"\ntables: {args.table}\nplot: {args.plot}\nraw figures: {os.path.join(args.work_dir, 'raw.json')}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
