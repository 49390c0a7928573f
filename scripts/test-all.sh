#!/usr/bin/env bash
# Every test of the clicker, from a fresh Debian 12 machine:
#   native build: the portable logic's unit tests;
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

echo "== native build and tests"
cmake --preset native
cmake --build --preset native
ctest --preset native

echo "== win32 build and tests under Wine"
cmake --preset win32
cmake --build --preset win32
ctest --preset win32

echo "== fuzzing the delay conversion"
bash scripts/run-fuzzer.sh "${CLICKER_FUZZ_SECONDS:-60}"

echo "All tests passed."
