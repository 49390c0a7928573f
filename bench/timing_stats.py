"""What the click timing benches share, the Wine one (click_timing.py) and
the native one (click_timing_linux.py): the readers of /proc, the reader
of a timing target's file of presses, the figures drawn from intervals,
and the plot of their distributions.
"""

import math
import os
import subprocess

# -- what /proc tells ----------------------------------------------------------


def cpu_ns(pid):
    """CPU time of every thread of pid, in nanoseconds; None once the process is gone."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{tid}/schedstat", encoding="ascii") as f:
                total += int(f.read().split()[0])
    except (OSError, ValueError, IndexError):
        return None
    return total


def status_fields(path, *names):
    values = {}
    with open(path, encoding="ascii", errors="replace") as f:
        for line in f:
            key, _, value = line.partition(":")
            if key in names:
                values[key] = int(value.split()[0])
    return values


def thread_wakeups(pid):
    """{tid: (name, context switches, timeslices, CPU ns, ns waited runnable for a core)} for each thread of pid;
    {} once it is gone."""
    threads = {}
    try:
        tids = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return threads
    for tid in tids:
        base = f"/proc/{pid}/task/{tid}"
        try:
            with open(f"{base}/comm", encoding="utf-8", errors="replace") as f:
                name = f.read().strip()
            switches = status_fields(f"{base}/status", "voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")
            with open(f"{base}/schedstat", encoding="ascii") as f:
                ran, waited, slices = (int(v) for v in f.read().split()[:3])
        except (OSError, ValueError):
            continue
        threads[int(tid)] = (name, sum(switches.values()), slices, ran, waited)
    return threads


def wakeups_between(before, after, main_pid):
    """Each thread's context switches, timeslices, CPU µs and µs waited for a core, from one thread_wakeups()
    reading to the next."""
    threads = []
    for tid, (comm, switches, slices, ran, waited) in sorted(after.items()):
        was = before.get(tid, (comm, 0, 0, 0, 0))
        threads.append({"tid": tid, "name": comm, "switches": switches - was[1], "slices": slices - was[2],
                        "cpu_us": (ran - was[3]) / 1000, "waited_us": (waited - was[4]) / 1000,
                        "main": tid == main_pid})
    return threads


# -- a timing target's file ----------------------------------------------------

class TargetLog:
    """Reads a timing target's file as it grows: the press times and the message counts.

    Lines: "F <ticks per second>" once, then "D <ticks>" per press, "B <ticks>" per double-click
    message (Windows only) and "U <ticks>" per release.
    """

    def __init__(self, path):
        self.path = path
        self.file = None
        self.rest = b""
        self.frequency = None
        self.presses = []  # tick values of every press, double-clicks included
        self.kinds = {"D": 0, "B": 0, "U": 0}

    def poll(self):
        if self.file is None:
            try:
                self.file = open(self.path, "rb")  # noqa: SIM115  kept open for the whole run
            except OSError:
                return 0
        data = self.rest + self.file.read()
        lines = data.split(b"\n")
        self.rest = lines.pop()  # a line still being written
        for line in lines:
            kind, _, value = line.decode("ascii").partition(" ")
            if kind == "F":
                self.frequency = int(value)
            elif kind in self.kinds:
                self.kinds[kind] += 1
                if kind != "U":
                    self.presses.append(int(value))
        return len(self.presses)

    def ms(self, counter_values):
        return [v * 1000.0 / self.frequency for v in counter_values]


# -- figures -------------------------------------------------------------------------

def percentile(values, fraction):
    """Nearest rank: the smallest value with at least fraction of all at or below it."""
    ordered = sorted(values)
    return ordered[max(0, math.ceil(fraction * len(ordered)) - 1)]


def fmt(value, digits=2):
    return "–" if value is None else f"{value:.{digits}f}"


def ratio(a, b, digits=2):
    return "–" if a is None or b is None or b == 0 else f"{a / b:.{digits}f}"


def plot_cumulative(intervals, delays, kinds, names, path, work, period_note=lambda delay: (delay, ""),
                    shown_up_to=0.995):
    """One panel per delay: the share of intervals up to each length, per clicker.

    intervals: {(delay, kind): [ms, ...]}; names: {kind: label}; period_note(delay): the period the
    clickers can really keep at that delay, and a note for the panel's title when it is not the delay;
    shown_up_to: the share of each clicker's intervals the x axis reaches (the rest of the tail is in
    the table).
    """
    script = ["set terminal pngcairo size 1500,900 font 'DejaVu Sans,10'", f"set output '{path}'",
              "set multiplot layout 2,3 title 'Intervals between presses at the target (cumulative share)'",
              "unset key", "set grid", "set ylabel 'share of intervals ≤ x'", "set xlabel 'interval (ms)'",
              "set yrange [0:1.02]"]
    colours = dict(zip(kinds, ("#c0392b", "#2471a3", "#229954")))
    for delay in delays:
        present = [k for k in kinds if intervals.get((delay, k))]
        if not present:
            continue
        files = []
        for kind in present:
            data = os.path.join(work, f"intervals-{delay}-{kind}.dat")
            values = sorted(intervals[(delay, kind)])
            with open(data, "w", encoding="ascii") as f:
                for i, v in enumerate(values):
                    f.write(f"{v:.4f} {(i + 1) / len(values):.5f}\n")
            files.append((kind, data))
        # From the 1st percentile of all three to shown_up_to, with room
        # around the period: the rest of a tail is in the table's maximum.
        period, note = period_note(delay)
        low = min([0.8 * delay] + [percentile(intervals[(delay, k)], 0.01) * 0.95 for k in present])
        high = max([1.3 * period] + [percentile(intervals[(delay, k)], shown_up_to) * 1.05 for k in present])
        script += [f"set title 'delay {delay} ms" + (f" ({note})" if note else "") + "'",
                   f"set xrange [{max(0.0, low):.2f}:{high:.2f}]",
                   f"set arrow 1 from {delay},0 to {delay},1.02 nohead dt 2 lc 'gray40'"]
        series = [f"'{data}' using 1:2 with steps lw 2 lc rgb '{colours[kind]}' "
                  f"title '{kind} {names[kind]}' noenhanced" for kind, data in files]
        script.append("plot " + ", ".join(series))
    # The key gets the sixth place of the grid to itself: no panel has a
    # corner that all three curves leave free.
    script += ["unset title", "unset arrow 1", "unset xlabel", "unset ylabel", "unset border", "unset tics",
               "unset grid", "set xrange [0:1]", "set yrange [0:1]", "set key center center spacing 1.5 font ',12'",
               "plot " + ", ".join([f"NaN with lines lw 2 lc rgb '{colours[k]}' title '{k} {names[k]}' noenhanced"
                                    for k in kinds] + ["NaN with lines dt 2 lc 'gray40' title 'requested delay'"]),
               "unset multiplot"]
    gp = os.path.join(work, os.path.splitext(os.path.basename(path))[0] + ".gp")
    with open(gp, "w", encoding="utf-8") as f:
        f.write("\n".join(script) + "\n")
    subprocess.run(["gnuplot", gp], check=True)
