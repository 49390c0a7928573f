#!/usr/bin/env bash
# Two releases of the same commit, made by scripts/release.sh in two clones
# in folders of different names and depths, must be the same bytes: the
# archives and SHA256SUMS, and the Linux executable before its debug
# information is stripped (so that a shipped binary's symbols can be had by
# building its commit again). Also checks what the archives hold.
#
#   check_release.sh SOURCE_ROOT APP_ID
#
# APP_ID is the Linux edition's application id, which names its desktop
# entry and icon in the tarball.
# Releases the commit checked out in SOURCE_ROOT (HEAD): changes not yet
# committed are not in it. Exit code 0 when all holds, 77 when SOURCE_ROOT
# is no git checkout (nothing to release from).
set -euo pipefail

source_root=$(cd "$1" && pwd)
app_id="$2"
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

# The archives: the two runs byte for byte, and what the first one's hold.
/usr/bin/python3 "$(dirname "$0")/check_archives.py" "$first/dist" "$second/dist" \
    --version "$(cat "$first/VERSION")" --commit-time "$(git -C "$first" log -1 --format=%ct)" \
    --app-id "$app_id" || failed=1

# The Linux executable before stripping, and the shipped one: the same build.
exe_one="$first/build/release/src/build/linux/clicker"
exe_two="$second/build/release/src/build/linux/clicker"
build_id=$(readelf -n "$exe_one" | awk '/Build ID/ { print $3 }')
echo "Linux executable before stripping: $(stat -c %s "$exe_one") bytes, build id $build_id"
cmp -s "$exe_one" "$exe_two" || fail "the Linux executables before stripping differ: $(cmp "$exe_one" "$exe_two" || true)"
mkdir "$work/shipped"
tar -xzf "$first"/dist/*-linux-x86_64.tar.gz -C "$work/shipped" --wildcards '*/bin/clicker' || true
shipped=$(echo "$work"/shipped/*/bin/clicker)
shipped_id=$(readelf -n "$shipped" 2>/dev/null | awk '/Build ID/ { print $3 }')
echo "shipped Linux executable: $(stat -c %s "$shipped") bytes, build id $shipped_id"
[ "$shipped_id" = "$build_id" ] || fail "the shipped executable's build id is '$shipped_id', not the build's $build_id"
if readelf -S "$shipped" | grep -q '\.debug_'; then fail "the shipped executable still has debug information"; fi

if [ "$failed" = 0 ]; then
    echo "reproducible: two releases of ${commit:0:12} in two folders are byte-identical"
fi
exit "$failed"
