#!/usr/bin/env bash
# Runs one Windows executable under Wine with the test display and prefix:
# CTest's emulator for the win32 build. Exit code: the program's.
set -eu
. "$(dirname "$0")/wine-env.sh"
clicker_ensure_display
clicker_ensure_prefix
exec wine "$@"
