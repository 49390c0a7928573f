#!/usr/bin/env bash
# Builds both editions from the committed tree (HEAD, exported with git
# archive: local changes and earlier builds never reach a release) and
# writes to dist/:
#   clicker-VERSION-windows-x86.zip      clicker.exe and README.txt
#   clicker-VERSION-linux-x86_64.tar.gz  bin/clicker, its desktop entry and
#                                        icon under share/, README.txt and
#                                        debian-packages.txt
#   SHA256SUMS                           of the two archives
# VERSION is the file VERSION of that tree.
#
# The same commit gives the same bytes, in whatever folder and at whatever
# time it is built: every time stamp is the commit's, and owners, modes,
# file order and archive headers are fixed (tests/release checks it).
# Works in build/release/ (kept for a look afterwards). Installs what is
# missing (Debian 12, as root or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

if ! commit=$(git rev-parse --verify -q HEAD); then
    echo "release.sh: needs a git checkout with at least one commit" >&2
    exit 1
fi
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release.sh: uncommitted changes are left out: the release is made of HEAD, ${commit:0:12}" >&2
fi

# One time for every file of the release, and for the compilers: the commit's.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

work="$root/build/release"
source="$work/src"
stage="$work/stage"
dist="$root/dist"
rm -rf "$work"
mkdir -p "$source" "$stage"
git archive --format=tar "$commit" | tar -x -C "$source"
version=$(cat "$source/VERSION")

echo "== clicker $version from ${commit:0:12}: the Windows edition"
(cd "$source" && cmake --preset win32 >/dev/null && cmake --build --preset win32 --target clicker)
/usr/bin/python3 "$source/tests/pe/check_executable.py" "$source/build/win32/clicker.exe" "$version.0"

echo "== the Linux edition"
# The linux preset's build, the one the tests run, without its debug
# information: the same build of the same commit in any folder gives the
# same executable, build id included, so the symbols of a shipped binary
# are had by building its commit again.
(cd "$source" && cmake --preset linux >/dev/null && cmake --build --preset linux --target clicker)

windows_name="clicker-$version-windows-x86"
linux_name="clicker-$version-linux-x86_64"
windows="$stage/$windows_name"
linux="$stage/$linux_name"

mkdir -p "$windows"
cp "$source/build/win32/clicker.exe" "$windows/"
# Notepad of an older Windows reads a text without a byte order mark in the
# ANSI code page: the read-me goes with one, and with CRLF line ends.
{ printf '\357\273\277'; sed 's/$/\r/' "$source/packaging/README.txt"; } >"$windows/README.txt"

cmake --install "$source/build/linux" --prefix "$linux" --strip >/dev/null
cp "$source/packaging/README.txt" "$linux/"
/usr/bin/python3 "$source/packaging/runtime_packages.py" "$linux/bin/clicker" >"$linux/debian-packages.txt"
desktop-file-validate "$linux"/share/applications/*.desktop

# Owners, modes and times as the archives will hold them, whoever built them.
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$windows/clicker.exe" "$linux/bin/clicker"
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

rm -rf "$dist"
mkdir -p "$dist"
# zip: the files in this order, no extra fields (owners, Unix times); the
# DOS time it keeps is local time, hence TZ=UTC above.
(cd "$windows" && zip -X -9 -q "$dist/$windows_name.zip" clicker.exe README.txt)
# tar: names sorted, numeric owner 0, the commit's time; gzip without the
# name and time of its input.
tar --format=gnu --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
    -C "$stage" -cf - "$linux_name" | gzip -9 -n >"$dist/$linux_name.tar.gz"
(cd "$dist" && sha256sum "$windows_name.zip" "$linux_name.tar.gz" >SHA256SUMS)

echo "== dist/"
(cd "$dist" && ls -l --time-style=+ . | tail -n +2 && cat SHA256SUMS)
