#!/usr/bin/env bash
# Every test of the clicker, from a fresh Debian 12 machine:
#   native build: the portable logic's unit tests;
#   linux build: the native Linux edition and its tests under Xvfb;
#   win32 build: the same unit tests, the runtime's tests, the executable's
#     resources and the end-to-end tests, under Wine in a fresh prefix;
#   the fuzzer of the delay conversion, for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# A new Wine prefix for each run, so nothing of an earlier run counts.
. tests/wine/wine-env.sh
wineserver -k >/dev/null 2>&1 || true
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "== native build and tests"
cmake --preset native
cmake --build --preset native
ctest --preset native | tee "$logs/native"

echo "== the Linux edition: build and tests"
cmake --preset linux
cmake --build --preset linux
ctest --preset linux | tee "$logs/linux"

echo "== win32 build and tests under Wine"
cmake --preset win32
cmake --build --preset win32
ctest --preset win32 | tee "$logs/win32"

echo "== fuzzing the delay conversion"
bash scripts/run-fuzzer.sh "${CLICKER_FUZZ_SECONDS:-60}"

# One closing line for the whole run: CTest's test counts, and the fuzzer
# as one more test (it got here only by passing).
total=$(awk '/tests failed out of/ { n += $NF } END { print n + 0 }' "$logs/native" "$logs/linux" "$logs/win32")
echo "Summary: $((total + 1)) passed, 0 failed"
