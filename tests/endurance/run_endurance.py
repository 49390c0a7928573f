#!/usr/bin/env python3
"""Endurance checks of clicker.exe under Wine, read from the driver's report.

Run through run_endurance.sh, which prepares the display and the prefix. The
driver (endurance_driver.exe) does the work inside Wine, where it can press
global keys, click buttons and count clicks without a process per step; this
script starts both programs, waits, and judges the report. One PASS or FAIL
line per check; the last line counts them.
"""

import argparse
import os
import subprocess
import sys
import time

# Growth of the clicker's memory between the thousandth click and the last
# that still counts as flat: allocator slack, not a leak of one block per
# click (which would be tens of kilobytes over the run).
MEMORY_SLACK = 64 * 1024


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def read_report(path):
    try:
        with open(path, encoding="ascii", errors="replace") as f:
            return dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    except OSError:
        return {}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("clicker")
    parser.add_argument("driver")
    parser.add_argument("--clicks", type=int, default=10000)
    parser.add_argument("--cycles", type=int, default=100)
    parser.add_argument("--work-dir", default="/tmp/clicker-endurance")
    args = parser.parse_args()
    os.makedirs(args.work_dir, exist_ok=True)
    report_path = os.path.join(args.work_dir, "report.txt")
    if os.path.exists(report_path):
        os.remove(report_path)

    env = dict(os.environ, WINEDEBUG="-all")
    # One synchronous start first, so that the server is up before two
    # programs start at once.
    subprocess.run(["wine", "cmd", "/c", "exit"], env=env, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    started = time.monotonic()
    clicker = subprocess.Popen(["wine", args.clicker], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver = subprocess.Popen(["wine", args.driver, windows_path(report_path), str(args.clicks), str(args.cycles)],
                              env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    limit = 120 + args.clicks * 0.05 + args.cycles * 2
    try:
        driver.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        driver.kill()
    finally:
        clicker_code = clicker.poll()  # None: still running when the driver ended
        if clicker_code is None:
            clicker.kill()
            clicker.wait()
    r = read_report(report_path)

    passed = failed = 0

    def check(name, ok, detail):
        nonlocal passed, failed
        if ok:
            passed += 1
            print(f"PASS: {name} ({detail})", flush=True)
        else:
            failed += 1
            print(f"FAIL: {name}: {detail}", flush=True)

    def num(key):
        try:
            return int(r.get(key, "-1"))
        except ValueError:
            return -1

    check("the driver found the clicker and ran to its end", r.get("found") == "1" and r.get("end") == "1",
          f"found {r.get('found')}, end {r.get('end')}; the clicker "
          + ("was still running" if clicker_code is None else f"had ended with {clicker_code}"))
    clicks = num("long_run_down")
    check(f"{args.clicks} clicks at the shortest delay, each press with its release",
          r.get("long_run_reached") == "1" and clicks >= args.clicks and clicks == num("long_run_up"),
          f"{clicks} presses, {num('long_run_up')} releases, {num('long_run_double')} as double-clicks, "
          f"in {num('long_run_ms') / 1000:.1f} s")
    check("no click after F6 ends the long run", r.get("long_run_quiet_after_stop") == "1",
          f"quiet={r.get('long_run_quiet_after_stop')}")
    handles = (num("handles_at_1000"), num("handles_at_end"))
    check("handle count flat from the thousandth click to the last", handles[0] > 0 and handles[0] == handles[1],
          f"{handles[0]} -> {handles[1]}")
    for key, name in (("private_bytes", "private memory"), ("working_set", "working set")):
        early, late = num(f"{key}_at_1000"), num(f"{key}_at_end")
        check(f"{name} flat from the thousandth click to the last", early > 0 and late - early <= MEMORY_SLACK,
              f"{early} -> {late} bytes")
    check(f"{args.cycles} starts and stops (F5/F6 and the buttons by turns): the status says on exactly while "
          "clicks arrive", num("cycles") == args.cycles and num("cycle_mismatches") == 0,
          f"{num('cycle_mismatches')} mismatches; {r.get('first_mismatch') or 'none'}")
    hostile = {k[len("hostile_"):]: v for k, v in r.items()
               if k.startswith("hostile_") and k not in ("hostile_texts", "hostile_wrong", "hostile_first_wrong")}
    check("hostile delay texts (64 KiB of digits, no GBK, control characters, a lone lead byte) start or stop the "
          "clicking as the rules say", num("hostile_texts") > 0 and num("hostile_wrong") == 0,
          f"{num('hostile_wrong')} of {num('hostile_texts')} wrong; first {r.get('hostile_first_wrong') or 'none'}")
    for name, line in hostile.items():
        print(f"  .. {name}: {line}")
    check("closing the window while clicking ends the process with 0",
          r.get("close_clicking_before") == "1" and r.get("close_ended") == "1" and r.get("close_exit_code") == "0",
          f"clicking before {r.get('close_clicking_before')}, ended {r.get('close_ended')}, "
          f"exit code {r.get('close_exit_code')}")
    check("no click after the close, every press released, the button up",
          r.get("close_quiet_after") == "1" and num("final_down") == num("final_up") and r.get("lbutton_down") == "0",
          f"presses {num('final_down')}, releases {num('final_up')}, button down {r.get('lbutton_down')}")
    print(f"endurance took {time.monotonic() - started:.0f} s; report in {report_path}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed else 1


if __name__ == "__main__":
    sys.exit(main())
