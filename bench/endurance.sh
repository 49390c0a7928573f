#!/usr/bin/env bash
# The long form of the endurance checks: 100,000 clicks at the shortest
# delay, 1,000 start-stop cycles through the global keys and the buttons,
# the hostile delay texts, a close while clicking (all on the real
# clicker.exe under Wine), then the delay-text fuzzer for ten million
# executions or more. About half an hour. CI runs the short form (the test
# `endurance`: 10,000 clicks and 100 cycles).
#
#   bash bench/endurance.sh [--clicks N] [--cycles M] [--fuzz-seconds S]
#
# Uses the display and prefix of tests/wine/wine-env.sh (CLICKER_DISPLAY,
# CLICKER_WINEPREFIX); not while other Wine tests use them.
set -euo pipefail
cd "$(dirname "$0")/.."

clicks=100000
cycles=1000
fuzz_seconds=300  # about 45,000 executions a second here: well over ten million
while [ $# -gt 0 ]; do
    case "$1" in
        --clicks) clicks=$2; shift 2 ;;
        --cycles) cycles=$2; shift 2 ;;
        --fuzz-seconds) fuzz_seconds=$2; shift 2 ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
[ -f build/win32/CMakeCache.txt ] || cmake --preset win32 >/dev/null
cmake --build --preset win32 --target clicker endurance_driver >/dev/null

echo "== endurance of clicker.exe: $clicks clicks, $cycles start-stop cycles"
bash tests/endurance/run_endurance.sh build/win32/clicker.exe build/win32/tests/endurance/endurance_driver.exe \
    --clicks "$clicks" --cycles "$cycles" --work-dir build/win32/endurance-long

echo "== the delay-text fuzzer for $fuzz_seconds s"
bash scripts/run-fuzzer.sh "$fuzz_seconds" 2>&1 | tee build/fuzz-long.log | grep -E '^(Done|stat::number_of_executed_units)'
runs=$(awk -F': *' '/^stat::number_of_executed_units/ { n += $2 } END { print n + 0 }' build/fuzz-long.log)
echo "fuzzer: $runs executions in all, no disagreement with the reference"
if [ "$runs" -lt 10000000 ]; then
    echo "fewer than ten million executions: give it more --fuzz-seconds" >&2
    exit 1
fi
