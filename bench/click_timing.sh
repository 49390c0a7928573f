#!/usr/bin/env bash
# Click timing, idle wake-ups, start-up and memory of clicker.exe under Wine,
# each beside the least the same system can do (bench/click_timing.py says
# how). Builds what it needs with the win32 preset, starts an Xvfb display
# and a Wine prefix of its own, and ends both afterwards. Takes about
# 10 minutes with the defaults; nothing passes or fails.
#
#   bash bench/click_timing.sh [--display :88] [--prefix /tmp/clicker-wine-bench]
#                              [--out DIR] [ARGS FOR click_timing.py ...]
#
# --display D   X display for Xvfb (default :88, or $CLICKER_BENCH_DISPLAY);
#               one already answering there is used and left running
# --prefix P    Wine prefix (default /tmp/clicker-wine-bench, or
#               $CLICKER_BENCH_WINEPREFIX); created on first use. Its wine
#               server is ended afterwards.
# --out DIR     where the table (click_timing.md) and the plot
#               (click_timing.png) go; default build/bench
# Other arguments go to click_timing.py, e.g. --rounds 3 --clicks 200
# --delays 1,10,16,50,100 --startup-runs 15 --measure timing,idle,startup.
#
# Not on a display or prefix that a test uses at the same time: the bench
# moves the pointer and presses keys there. The display and prefix of the
# tests (tests/wine/wine-env.sh) are not the defaults here on purpose.
set -euo pipefail

display=${CLICKER_BENCH_DISPLAY:-:88}
prefix=${CLICKER_BENCH_WINEPREFIX:-/tmp/clicker-wine-bench}
out=""
passed=()
while [ $# -gt 0 ]; do
    case "$1" in
        --display) display=$2; shift 2 ;;
        --prefix) prefix=$(realpath -m "$2"); shift 2 ;;
        --out) out=$(realpath -m "$2"); shift 2 ;;
        -h|--help) sed -n '2,23p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) passed+=("$1"); shift ;;
    esac
done
cd "$(dirname "$0")/.."
out=${out:-$PWD/build/bench}
mkdir -p "$out"

# The plot needs gnuplot; only this bench does, so it is installed here
# rather than by scripts/install-deps.sh.
if ! command -v gnuplot >/dev/null; then
    as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends gnuplot-nox </dev/null
fi

[ -f build/win32/CMakeCache.txt ] || cmake --preset win32 >/dev/null
cmake --build --preset win32 --target clicker timing_target reference_clicker minimal_window window_probe >/dev/null
bin=$PWD/build/win32

export CLICKER_DISPLAY=$display CLICKER_WINEPREFIX=$prefix
# shellcheck source=../tests/wine/wine-env.sh
. tests/wine/wine-env.sh
# WINEPREFIX is this bench's own (wine-env.sh exported it): only its server
# and programs end with the session.
clicker_begin_session
bash tests/wine/setup-fonts.sh
# One server for the whole bench, up before two programs start at once, and
# kept between launches so that none of them pays for starting it. One that
# already runs for this prefix says so and fails: it serves as well.
wineserver -p 2>/dev/null || true
wine cmd /c exit >/dev/null 2>&1

python3 bench/click_timing.py \
    --clicker "$bin/clicker.exe" --window-probe "$bin/tests/e2e/window_probe.exe" \
    --timing-target "$bin/bench/win32/timing_target.exe" \
    --reference-clicker "$bin/bench/win32/reference_clicker.exe" \
    --minimal-window "$bin/bench/win32/minimal_window.exe" \
    --table "$out/click_timing.md" --plot "$out/click_timing.png" --work-dir "$out/work" \
    "${passed[@]}"
