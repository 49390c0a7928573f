#!/usr/bin/env python3
"""Prints the Debian packages the Linux edition needs at run time, one a line, sorted.

    runtime_packages.py EXECUTABLE

They are the packages that hold the shared libraries the executable names
(its DT_NEEDED entries), found as the dynamic linker of this machine finds
them (ldconfig's cache) and looked up in dpkg's file lists, and the font
package of the window texts, which no link names. Each package that a
library's package depends on comes along when that one is installed, so the
direct libraries are enough, as dpkg-shlibdeps also takes them.

Exit code 1, with the reason, when a library is not found or belongs to no
package: a list with a hole would let the program fail on a user's machine.
"""

import re
import subprocess
import sys

# The window texts are drawn in WenQuanYi Zen Hei Sharp (runtime/gtk/styles.cpp),
# which this package installs.
FONT_PACKAGE = "fonts-wqy-zenhei"

# ldconfig's name for the executable's ABI, by its ELF machine; and dpkg's architecture.
ABI = {"Advanced Micro Devices X86-64": ("x86-64", "amd64")}


def run(*argv):
    return subprocess.run(argv, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                          env={"LC_ALL": "C", "PATH": "/usr/sbin:/usr/bin:/sbin:/bin"})


def elf_facts(executable):
    """(machine, [DT_NEEDED names]) as readelf reports them."""
    header = run("readelf", "-h", executable)
    dynamic = run("readelf", "-d", executable)
    if header.returncode != 0 or dynamic.returncode != 0:
        raise SystemExit(f"{executable}: not an ELF executable: {header.stderr}{dynamic.stderr}".strip())
    machine = re.search(r"^\s*Machine:\s*(.+?)\s*$", header.stdout, re.M).group(1)
    return machine, re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dynamic.stdout)


def library_paths(abi):
    """{soname: path} of ldconfig's cache, for libraries of the given ABI."""
    paths = {}
    for line in run("ldconfig", "-p").stdout.splitlines():
        m = re.match(r"\s*(\S+) \(([^)]*)\) => (\S+)$", line)
        if m and abi in m.group(2).split(","):
            paths.setdefault(m.group(1), m.group(3))
    return paths


def owning_package(path, architecture):
    """The package that installed path. /lib is a link to /usr/lib on Debian 12, and dpkg knows each file by
    the one name its package gives it: try both."""
    names = [path]
    if path.startswith("/usr/lib/"):
        names.append(path[len("/usr"):])
    elif path.startswith("/lib/"):
        names.append("/usr" + path)
    for name in names:
        done = run("dpkg-query", "-S", name)
        if done.returncode == 0:
            owners = done.stdout.splitlines()[0].rsplit(": ", 1)[0]
            for owner in owners.split(", "):
                package, _, arch = owner.partition(":")
                if arch in ("", architecture):
                    return package
    return None


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    executable = argv[0]
    machine, needed = elf_facts(executable)
    if machine not in ABI:
        print(f"{executable}: machine {machine!r}: no ABI known here", file=sys.stderr)
        return 1
    abi, architecture = ABI[machine]
    paths = library_paths(abi)
    packages, problems = {FONT_PACKAGE}, []
    for library in needed:
        if library not in paths:
            problems.append(f"{library}: not in ldconfig's cache for {abi}")
            continue
        package = owning_package(paths[library], architecture)
        if package is None:
            problems.append(f"{library} ({paths[library]}): no {architecture} package holds it")
        else:
            packages.add(package)
    if not needed:
        problems.append("the executable names no shared library: not the dynamically linked program expected")
    for problem in problems:
        print(f"{executable}: {problem}", file=sys.stderr)
    if problems:
        return 1
    print("\n".join(sorted(packages)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
