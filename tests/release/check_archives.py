#!/usr/bin/env python3
"""Compares two release folders (dist/) byte for byte and checks what the first one's archives hold.

    check_archives.py FIRST_DIST SECOND_DIST --version V --commit-time EPOCH --app-id ID

Two runs by one user on one machine cannot show everything that would
differ on another: the owner, the time zone, the umask. So beyond the
comparison every entry must carry what any builder would write: the commit's
time, owner 0 and no names, modes 0755 (folders, executables) or 0644, and
in the zip no extra fields (they would hold the builder's uid and times);
the gzip header no name and no time.

Prints one line per finding; exit code 1 if anything is wrong.
"""

import argparse
import datetime
import gzip
import hashlib
import io
import os
import struct
import sys
import tarfile
import zipfile

problems = []


def problem(text):
    print(f"FAILED: {text}")
    problems.append(text)


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def zip_members(data):
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        return {info.filename: (info, archive.read(info)) for info in archive.infolist()}


def tar_members(data):
    with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as archive:
        return {member.name: (member, archive.extractfile(member).read() if member.isfile() else b"")
                for member in archive.getmembers()}


def zip_fields(info):
    return (info.date_time, info.compress_type, info.create_system, info.external_attr, info.extra, info.comment)


def tar_fields(member):
    return (member.mode, member.uid, member.gid, member.uname, member.gname, member.mtime, member.type)


def explain_difference(name, one, two):
    """Which members of two archives of the same name differ, and how."""
    if name.endswith(".zip"):
        members, fields = zip_members, zip_fields
    elif name.endswith(".tar.gz"):
        members, fields = tar_members, tar_fields
        if one[:10] != two[:10]:
            print(f"        gzip headers differ: {one[:10].hex()} / {two[:10].hex()}")
    else:
        return
    first, second = members(one), members(two)
    if list(first) != list(second):
        print(f"        members or their order differ: {list(first)} / {list(second)}")
    for member in first:
        if member in second:
            (a, a_bytes), (b, b_bytes) = first[member], second[member]
            if fields(a) != fields(b):
                print(f"        {member}: headers differ: {fields(a)} / {fields(b)}")
            if a_bytes != b_bytes:
                print(f"        {member}: contents differ (sha256 {digest(a_bytes)} / {digest(b_bytes)})")


def compare(first_dist, second_dist, names):
    for dist in (first_dist, second_dist):
        found = sorted(os.listdir(dist))
        if found != sorted(names):
            problem(f"{dist} holds {found}, expected {sorted(names)}")
    for name in names:
        paths = [os.path.join(dist, name) for dist in (first_dist, second_dist)]
        if not all(os.path.isfile(p) for p in paths):
            continue
        one, two = (open(p, "rb").read() for p in paths)
        print(f"{name}: {len(one)} bytes, sha256 {digest(one)}")
        if one != two:
            problem(f"{name} differs between the two runs")
            explain_difference(name, one, two)


def expected_mode(name, is_folder, executables):
    return 0o755 if is_folder or name in executables else 0o644


def check_zip(path, commit_time):
    data = open(path, "rb").read()
    members = zip_members(data)
    if list(members) != ["clicker.exe", "README.txt"]:
        problem(f"the zip holds {list(members)}, expected clicker.exe then README.txt")
    # DOS times have two seconds' steps; zip rounds up.
    commit = datetime.datetime.fromtimestamp(commit_time, datetime.timezone.utc).replace(tzinfo=None)
    for name, (info, content) in members.items():
        when = datetime.datetime(*info.date_time)
        if not datetime.timedelta(0) <= when - commit <= datetime.timedelta(seconds=2):
            problem(f"zip: {name} dated {when}, not the commit's time {commit} (UTC)")
        if info.extra:
            problem(f"zip: {name} has extra fields ({len(info.extra)} bytes: owner or times of the build)")
        mode = info.external_attr >> 16 & 0o7777
        if info.create_system != 3 or mode != expected_mode(name, False, {"clicker.exe"}):
            problem(f"zip: {name} has mode {mode:o} from system {info.create_system}")
    readme = members.get("README.txt", (None, b""))[1]
    if not readme.startswith(b"\xef\xbb\xbf") or b"\n" in readme.replace(b"\r\n", b""):
        problem("zip: README.txt lacks its byte order mark or CRLF line ends")


def check_tar(path, commit_time, top, app_id):
    data = open(path, "rb").read()
    flags, mtime = data[3], struct.unpack_from("<I", data, 4)[0]
    if flags != 0 or mtime != 0:
        problem(f"gzip header has flags {flags:#x} and time {mtime}: a name or time of the build")
    with gzip.open(path) as unpacked:
        unpacked.read()  # its CRC checked to the end
    members = tar_members(data)
    files = sorted(name for name, (member, _) in members.items() if member.isfile())
    wanted = sorted(f"{top}/{name}" for name in (
        "README.txt", "bin/clicker", "debian-packages.txt", f"share/applications/{app_id}.desktop",
        f"share/icons/hicolor/64x64/apps/{app_id}.png"))
    if files != wanted:
        problem(f"the tarball holds {files}, expected {wanted}")
    # Sorted folder by folder, as tar --sort=name walks them.
    if list(members) != sorted(members, key=lambda name: name.split("/")):
        problem("the tarball's members are not in name order")
    for name, (member, _) in members.items():
        if (member.uid, member.gid, member.uname, member.gname) != (0, 0, "", ""):
            problem(f"tar: {name} owned by {member.uid}/{member.gid} ({member.uname!r}/{member.gname!r})")
        if member.mtime != commit_time:
            problem(f"tar: {name} dated {member.mtime}, not the commit's time {commit_time}")
        if member.mode != expected_mode(name, member.isdir(), {f"{top}/bin/clicker"}):
            problem(f"tar: {name} has mode {member.mode:o}")
        if not (member.isdir() or member.isfile()):
            problem(f"tar: {name} is neither a file nor a folder")
    packages = members.get(f"{top}/debian-packages.txt", (None, b""))[1].decode().split()
    print(f"run-time packages: {' '.join(packages)}")
    for package in ("libgtk-4-1", "libxtst6", "fonts-wqy-zenhei"):
        if package not in packages:
            problem(f"debian-packages.txt lacks {package}")


def check_sums(dist):
    listed = {}
    for line in open(os.path.join(dist, "SHA256SUMS")).read().splitlines():
        checksum, _, name = line.partition("  ")
        listed[name] = checksum
    archives = sorted(name for name in os.listdir(dist) if name != "SHA256SUMS")
    if sorted(listed) != archives:
        problem(f"SHA256SUMS lists {sorted(listed)}, the folder has {archives}")
    for name in archives:
        if name in listed and hashlib.sha256(open(os.path.join(dist, name), "rb").read()).hexdigest() != listed[name]:
            problem(f"SHA256SUMS: {name} does not match")


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("first")
    parser.add_argument("second")
    parser.add_argument("--version", required=True)
    parser.add_argument("--commit-time", type=int, required=True)
    parser.add_argument("--app-id", required=True)
    args = parser.parse_args(argv)

    zip_name = f"clicker-{args.version}-windows-x86.zip"
    tar_name = f"clicker-{args.version}-linux-x86_64.tar.gz"
    compare(args.first, args.second, ["SHA256SUMS", tar_name, zip_name])
    if os.path.isfile(os.path.join(args.first, zip_name)):
        check_zip(os.path.join(args.first, zip_name), args.commit_time)
    if os.path.isfile(os.path.join(args.first, tar_name)):
        check_tar(os.path.join(args.first, tar_name), args.commit_time, tar_name[:-len(".tar.gz")], args.app_id)
    if os.path.isfile(os.path.join(args.first, "SHA256SUMS")):
        check_sums(args.first)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
