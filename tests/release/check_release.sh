#!/usr/bin/env bash
# Two releases of the same commit, made by scripts/release.sh in two clones
# in folders of different names and depths, must be the same bytes: the
# archives and SHA256SUMS, and the Linux executable before its debug
# information is stripped (so that a shipped binary's symbols can be had by
# building its commit again). Also checks what the archives hold.
#
#   check_release.sh SOURCE_ROOT
#
# Releases the commit checked out in SOURCE_ROOT (HEAD): changes not yet
# committed are not in it. Exit code 0 when all holds, 77 when SOURCE_ROOT
# is no git checkout (nothing to release from).
set -euo pipefail

source_root=$(cd "$1" && pwd)
if ! commit=$(git -C "$source_root" rev-parse --verify -q HEAD); then
    echo "$source_root is no git checkout: no release to make"
    exit 77
fi
if [ -n "$(git -C "$source_root" status --porcelain --untracked-files=no)" ]; then
    echo "note: $source_root has uncommitted changes; this checks the release of HEAD (${commit:0:12}) without them"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
first="$work/a/clicker"
second="$work/another-folder/deeper/clicker-copy"

release_in() {
    local dir="$1" log="$work/release-$2.log" started=$SECONDS
    mkdir -p "$(dirname "$dir")"
    git clone -q "$source_root" "$dir"
    git -C "$dir" checkout -q --detach "$commit"
    if ! (cd "$dir" && bash scripts/release.sh) >"$log" 2>&1; then
        echo "release.sh failed in $dir; its last lines:"
        tail -30 "$log"
        exit 1
    fi
    echo "release $2 in $dir: $((SECONDS - started)) s"
}
release_in "$first" 1
release_in "$second" 2

failed=0
fail() { echo "FAILED: $*"; failed=1; }

version=$(cat "$first/VERSION")
zip_name="clicker-$version-windows-x86.zip"
tar_name="clicker-$version-linux-x86_64.tar.gz"
expected="SHA256SUMS $tar_name $zip_name"
for dist in "$first/dist" "$second/dist"; do
    found=$(cd "$dist" && ls | sort | tr '\n' ' ' | sed 's/ $//')
    [ "$found" = "$expected" ] || fail "$dist holds '$found', expected '$expected'"
done

# The two runs, byte for byte.
for name in $expected; do
    one="$first/dist/$name" two="$second/dist/$name"
    [ -f "$one" ] && [ -f "$two" ] || continue
    echo "$name: $(stat -c %s "$one") bytes, sha256 $(sha256sum "$one" | cut -c1-16)"
    if ! cmp -s "$one" "$two"; then
        fail "$name differs between the two runs"
        case "$name" in
            *.zip) diff <(zipinfo -v "$one") <(zipinfo -v "$two") | head -20 ;;
            *.tar.gz) diff <(tar tvzf "$one" --full-time) <(tar tvzf "$two" --full-time) | head -20
                      cmp -l <(gzip -dc "$one") <(gzip -dc "$two") | head -5 ;;
        esac
    fi
done
exe_one="$first/build/release/src/build/linux/clicker"
exe_two="$second/build/release/src/build/linux/clicker"
build_id=$(readelf -n "$exe_one" | awk '/Build ID/ { print $3 }')
echo "Linux executable before stripping: $(stat -c %s "$exe_one") bytes, build id $build_id"
cmp -s "$exe_one" "$exe_two" || fail "the Linux executables before stripping differ: $(cmp "$exe_one" "$exe_two" || true)"

# What the archives hold.
(cd "$first/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the archives"
zip_list=$(zipinfo -1 "$first/dist/$zip_name" | tr '\n' ' ')
[ "$zip_list" = "clicker.exe README.txt " ] || fail "$zip_name holds: $zip_list"
top="${tar_name%.tar.gz}"
tar_files=$(tar tzf "$first/dist/$tar_name" | grep -v '/$' | sort | tr '\n' ' ')
wanted_files=$(printf '%s\n' "$top/README.txt" "$top/bin/clicker" "$top/debian-packages.txt" \
    "$top/share/applications/io.github.mouseclicker.MouseClicker.desktop" \
    "$top/share/icons/hicolor/64x64/apps/io.github.mouseclicker.MouseClicker.png" | sort | tr '\n' ' ')
[ "$tar_files" = "$wanted_files" ] || fail "$tar_name holds: $tar_files"
packages=$(tar xzOf "$first/dist/$tar_name" "$top/debian-packages.txt" | tr '\n' ' ')
echo "run-time packages: $packages"
for package in libgtk-4-1 libxtst6 fonts-wqy-zenhei; do
    [[ " $packages" == *" $package "* ]] || fail "debian-packages.txt lacks $package"
done
shipped_id=$(tar xzOf "$first/dist/$tar_name" "$top/bin/clicker" >"$work/shipped" && readelf -n "$work/shipped" | awk '/Build ID/ { print $3 }')
[ "$shipped_id" = "$build_id" ] || fail "the shipped executable's build id is '$shipped_id', not the build's $build_id"
readelf -S "$work/shipped" | grep -q '\.debug_' && fail "the shipped executable still has debug information"

if [ "$failed" = 0 ]; then
    echo "reproducible: two releases of ${commit:0:12} in two folders are byte-identical"
fi
exit "$failed"
