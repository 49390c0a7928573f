#!/usr/bin/env bash
# How big clicker.exe is: builds the Windows program and prints its file
# size, the size of each PE section and the DLLs it imports. A table to
# compare before and after a change; nothing here passes or fails.
#
#   bash bench/exe_size.sh [BUILD_DIR] [--exe FILE] [--startup N]
#
# BUILD_DIR     where to build the clicker target; default build/win32 (the
#               win32 preset's folder). A folder not configured yet is
#               configured as that preset would: MinGW i686, MinSizeRel.
# --exe FILE    measure this executable instead; nothing is built.
# --startup N   also start the program N times under Wine and time each
#               launch until its window is mapped on the X display (one
#               extra launch first warms the wine server). Uses the display
#               and prefix of tests/wine/wine-env.sh (CLICKER_DISPLAY,
#               CLICKER_WINEPREFIX); not while the e2e test runs there.
set -euo pipefail

build_dir=""
exe=""
runs=0
while [ $# -gt 0 ]; do
    case "$1" in
        --exe) exe=$(realpath -m "$2"); shift 2 ;;
        --startup) runs=$2; shift 2 ;;
        -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) build_dir=$(realpath -m "$1"); shift ;;
    esac
done
cd "$(dirname "$0")/.."
source_dir=$PWD

if [ -z "$exe" ]; then
    if [ -z "$build_dir" ]; then
        [ -f build/win32/CMakeCache.txt ] || cmake --preset win32 >/dev/null
        cmake --build --preset win32 --target clicker >/dev/null
        exe=build/win32/clicker.exe
    else
        if [ ! -f "$build_dir/CMakeCache.txt" ]; then
            cmake -S "$source_dir" -B "$build_dir" \
                -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-i686.cmake" \
                -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
        fi
        cmake --build "$build_dir" -j2 --target clicker >/dev/null
        exe=$build_dir/clicker.exe
    fi
fi

# pefile comes with Debian's own interpreter (python3-pefile), as for the
# executable check.
"${CLICKER_PYTHON3:-/usr/bin/python3}" - "$exe" <<'EOF'
import collections
import os
import re
import sys

import pefile

path = sys.argv[1]
pe = pefile.PE(path)
size = os.path.getsize(path)
print(f"{'file':<12} {os.path.abspath(path)}")
print(f"{'size':<12} {size:>9} bytes  {size / 1024:8.1f} KiB")
print()
print(f"{'section':<12} {'in memory':>9} {'in file':>9}")
for section in pe.sections:
    name = section.Name.rstrip(b"\0").decode("ascii", "replace")
    print(f"{name:<12} {section.Misc_VirtualSize:>9} {section.SizeOfRawData:>9}")
headers = pe.OPTIONAL_HEADER.SizeOfHeaders
print(f"{'(headers)':<12} {'':>9} {headers:>9}")
print()
for entry in getattr(pe, "DIRECTORY_ENTRY_IMPORT", []):
    print(f"{'imports':<12} {entry.dll.decode():<14} {len(entry.imports):>3} functions")

# Where the bytes go: the linker's map (written beside the executable by the
# build) gives every input section that was kept, with its size and the
# object it came from. Our own code is grouped by folder, the rest by library.
map_path = os.path.join(os.path.dirname(path), "clicker.map")
if not os.path.exists(map_path):
    sys.exit(0)
OURS = {"libgui_runtime.a": "runtime/", "libruntime_core.a": "runtime/", "libclicker_controller.a": "clicker/",
        "libdelay_conversion.a": "clicker/", "libplatform_win32.a": "platform/", "libui_bindings.a": "ui/",
        "libui_logic.a": "ui/", "objects.a": "app/"}
KEPT = (".text", ".rdata", ".data", ".eh_frame", ".gcc_except_table", ".ctors", ".dtors", ".CRT", ".tls",
        ".idata", ".rsrc")
line = re.compile(r"^ ?(\.[^\s]+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
section = None
owners = collections.Counter()
with open(map_path, encoding="utf-8", errors="replace") as f:
    for text in f:
        text = text.rstrip("\n")
        m = re.match(r"^ (\.[^\s]+)\s*$", text)
        if m:
            section = m.group(1)
            continue
        m = line.match(text)
        if not m:
            continue
        name = m.group(1) or section
        size = int(m.group(3), 16)
        if not name or not size or not name.startswith(KEPT):
            continue
        origin = m.group(4)
        archive = re.search(r"([^/]+\.a)\(", origin)
        if archive:
            owner = OURS.get(archive.group(1), archive.group(1))
        else:
            owner = os.path.basename(origin)
        if origin.startswith(("LONG ", "SHORT ", "BYTE ", "QUAD ")):
            owner = "(linker script)"
        elif name.startswith(".rsrc"):
            owner = "resources (icon, version)"
        elif name.startswith(".idata"):
            owner = "import tables"
        owners[owner] += size
print()
print(f"{'from':<32} {'bytes':>9}   (kept input sections, by folder or library)")
for owner, size in owners.most_common():
    print(f"{owner:<32} {size:>9}")
print(f"{'(sum; the rest is alignment)':<32} {sum(owners.values()):>9}")
EOF

[ "$runs" -gt 0 ] || exit 0

# Start-up: from launching wine until the main window is mapped. It includes
# Wine's own start of a process, so compare numbers from one machine only.
. tests/wine/wine-env.sh
clicker_ensure_display
clicker_ensure_prefix
title=ByPellorin  # part of the main window's title, plain ASCII
if [ -n "$(xdotool search --onlyvisible --name "$title" 2>/dev/null)" ]; then
    echo "a window titled ...$title is already on $DISPLAY: close it first" >&2
    exit 1
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

launch_once() {
    local start pid elapsed=""
    start=$(now_ms)
    wine "$exe" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1000); do
        if [ -n "$(xdotool search --onlyvisible --name "$title" 2>/dev/null)" ]; then
            elapsed=$(( $(now_ms) - start ))
            break
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # The next launch must not find this window still on the display.
    for _ in $(seq 200); do
        [ -z "$(xdotool search --onlyvisible --name "$title" 2>/dev/null)" ] && break
        sleep 0.01
    done
    echo "${elapsed:-none}"
}

launch_once >/dev/null  # warms the wine server and the page cache
times=()
for _ in $(seq "$runs"); do
    times+=("$(launch_once)")
done
"${CLICKER_PYTHON3:-/usr/bin/python3}" - "${times[@]}" <<'EOF'
import statistics
import sys

shown = [int(value) for value in sys.argv[1:] if value != "none"]
print()
if not shown:
    print(f"{'start-up':<12} no window in {len(sys.argv) - 1} launches")
    sys.exit(0)
print(f"{'start-up':<12} {'median':>9} {'min':>9} {'max':>9}   ms until the window is mapped (Wine)")
print(f"{'':<12} {statistics.median(shown):>9.0f} {min(shown):>9} {max(shown):>9}   "
      f"{len(shown)} of {len(sys.argv) - 1} launches")
EOF
