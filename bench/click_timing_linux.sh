#!/usr/bin/env bash
# Click timing, idle wake-ups, start-up and memory of the native Linux
# edition (GTK 4 on X11), each beside the least the same system can do
# (bench/click_timing_linux.py says how). Builds what it needs with the
# linux preset; the Python driver starts an Xvfb display and a D-Bus session
# of its own and ends both afterwards. Takes about 15 minutes with the
# defaults; nothing passes or fails.
#
#   bash bench/click_timing_linux.sh [--display :50] [--out DIR]
#                                    [ARGS FOR click_timing_linux.py ...]
#
# --display D   X display for Xvfb (default: the first free of :50-:59, or
#               $CLICKER_BENCH_DISPLAY); never one another program serves
# --out DIR     where the tables (click_timing_linux.md) and the plot
#               (click_timing_linux.png) go; default build/bench
# Other arguments go to click_timing_linux.py, e.g. --rounds 5 --clicks 200
# --min-run-ms 1000 --delays 1,10,16,50,100 --startup-runs 15
# --measure timing,idle,startup.
#
# The bench moves the pointer and presses keys on its display: not one that
# a test uses at the same time (the native tests take :60-:69).
set -euo pipefail

display=${CLICKER_BENCH_DISPLAY:-}
out=""
passed=()
while [ $# -gt 0 ]; do
    case "$1" in
        --display) display=$2; shift 2 ;;
        --out) out=$(realpath -m "$2"); shift 2 ;;
        -h|--help) sed -n '2,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) passed+=("$1"); shift ;;
    esac
done
cd "$(dirname "$0")/.."
out=${out:-$PWD/build/bench}
mkdir -p "$out"

# The plot needs gnuplot; only the benches do, so it is installed here
# rather than by scripts/install-deps.sh.
if ! command -v gnuplot >/dev/null; then
    as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends gnuplot-nox </dev/null
fi

[ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null
cmake --build --preset linux --target clicker timing_target floor_clicker minimal_gtk_window clock_gaps >/dev/null
bin=$PWD/build/linux

# Debian's python3: the accessibility reader (tests/linux/atspi_tree.py)
# needs its pyatspi, which a python3 earlier on PATH may lack.
/usr/bin/python3 bench/click_timing_linux.py \
    --clicker "$bin/clicker" \
    --timing-target "$bin/bench/linux/timing_target" \
    --floor-clicker "$bin/bench/linux/floor_clicker" \
    --minimal-window "$bin/bench/linux/minimal_gtk_window" \
    --clock-gaps "$bin/bench/linux/clock_gaps" \
    ${display:+--display "$display"} \
    --table "$out/click_timing_linux.md" --plot "$out/click_timing_linux.png" --work-dir "$out/work-linux" \
    "${passed[@]}"
