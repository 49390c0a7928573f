#!/usr/bin/env bash
# Two clean builds of clicker.exe from the same sources, in two folders of
# different names and depths, must give the same bytes: nothing of the
# build's place or time may reach the executable.
#
#   check_reproducible.sh SOURCE_ROOT
#
# Each copy is configured and built as the README builds it (the win32
# preset, target clicker). Exit code 0 when the two are identical.
set -euo pipefail

source_root=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

build_copy() {
    local dir="$1"
    mkdir -p "$dir"
    # The sources as they stand, without any build output, release or history.
    tar -C "$source_root" --exclude=./build --exclude=./dist --exclude=./.git --exclude=./.wine-test -cf - . | tar -C "$dir" -xf -
    (cd "$dir" && cmake --preset win32 >/dev/null && cmake --build --preset win32 --target clicker >/dev/null)
}

first="$work/a/src"
second="$work/another-folder/deeper/source"
build_copy "$first"
build_copy "$second"

one="$first/build/win32/clicker.exe"
two="$second/build/win32/clicker.exe"
echo "first:  $(stat -c %s "$one") bytes, sha256 $(sha256sum "$one" | cut -c1-16)"
echo "second: $(stat -c %s "$two") bytes, sha256 $(sha256sum "$two" | cut -c1-16)"
if cmp -s "$one" "$two"; then
    echo "reproducible: the two builds are byte-identical"
    exit 0
fi
echo "NOT reproducible: the builds differ; first differing bytes (offset, octal values):"
cmp -l "$one" "$two" | head -10 || true
exit 1
