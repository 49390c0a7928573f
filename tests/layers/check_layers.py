#!/usr/bin/env python3
"""Fails when a dependency between the program's layers points the wrong way.

    check_layers.py SOURCE_ROOT

The layers are top-level folders, and the runtime's platform sides are
layers of their own. Each may use only the layers that ALLOWED names for
it: the arrows run app -> ui -> platform -> clicker and runtime, and
clicker and runtime use nothing of each other or of anything above them.
The runtime's Win32 and GTK sides use its portable rules and nothing of
each other; ui, which both editions build, uses neither.
Two kinds of use are checked: #include lines in the layer's sources, and the
CMake targets that its targets link. Before the tree, the checker proves on
a small made-up tree that it catches both kinds.
"""

import os
import re
import sys
import tempfile

ALLOWED = {
    "app": {"ui", "platform", "clicker", "runtime"},
    "ui": {"platform", "clicker", "runtime"},
    "platform": {"clicker", "runtime", "runtime/win32", "runtime/gtk"},
    "clicker": set(),
    "runtime": set(),
    "runtime/win32": {"runtime"},
    "runtime/gtk": {"runtime"},
}

SOURCES = (".h", ".hpp", ".c", ".cc", ".cpp", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
DEFINE = re.compile(r"\badd_(?:library|executable)\(\s*([A-Za-z0-9_.+-]+)")
LINK = re.compile(r"\btarget_link_libraries\(\s*([A-Za-z0-9_.+-]+)([^)]*)\)", re.S)


def layer_of_name(name):
    """The innermost layer that a path relative to the root lies in."""
    parts = name.replace(os.sep, "/").split("/")
    for depth in range(len(parts), 0, -1):
        prefix = "/".join(parts[:depth])
        if prefix in ALLOWED:
            return prefix
    return None


def layer_of(root, path):
    return layer_of_name(os.path.relpath(path, root))


def may_use(user, used):
    return used is None or used == user or used in ALLOWED[user]


def files(root, layer, wanted):
    """The layer's own files: those of a layer inside it are that one's."""
    for folder, _, names in os.walk(os.path.join(root, layer)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if wanted(name) and layer_of(root, path) == layer:
                yield path


def include_problems(root):
    problems = []
    for layer in ALLOWED:
        for path in files(root, layer, lambda name: name.endswith(SOURCES)):
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                if included.split("/")[0] in ALLOWED:
                    used = layer_of_name(os.path.dirname(included))
                elif included.startswith("."):
                    used = layer_of(root, os.path.normpath(os.path.join(os.path.dirname(path), included)))
                else:
                    continue  # a system or library header
                if not may_use(layer, used):
                    problems.append(f"{os.path.relpath(path, root)} includes {included}: {layer} may not use {used}")
    return problems


def link_problems(root):
    cmake_files = {layer: list(files(root, layer, lambda name: name == "CMakeLists.txt")) for layer in ALLOWED}
    texts = {}
    owner = {}
    for layer, paths in cmake_files.items():
        for path in paths:
            with open(path, encoding="utf-8") as f:
                texts[path] = (layer, f.read())
            for target in DEFINE.findall(texts[path][1]):
                owner[target] = layer
    problems = []
    for path, (layer, text) in texts.items():
        for target, linked in LINK.findall(text):
            for name in linked.split():
                used = owner.get(name)
                if not may_use(layer, used):
                    problems.append(f"{os.path.relpath(path, root)}: {target} links {name}: "
                                    f"{layer} may not use {used}")
    return problems


def check(root):
    return include_problems(root) + link_problems(root)


def self_test():
    """A made-up tree with one wrong include and one wrong link, and a right one of each."""
    tree = {
        "runtime/a.cpp": '#include "runtime/b.h"\n#include <windows.h>\n#include "ui/wrong.h"\n',
        "runtime/CMakeLists.txt": "add_library(rt STATIC a.cpp)\ntarget_link_libraries(rt PUBLIC ui_lib user32)\n",
        "ui/x.cpp": '#include "clicker/ok.h"\n#include "../runtime/ok.h"\n',
        "ui/CMakeLists.txt": "add_library(ui_lib STATIC x.cpp)\ntarget_link_libraries(ui_lib PUBLIC rt)\n",
        "clicker/y.h": '#  include "../app/wrong.h"\n',
        "ui/z.cpp": '#include "runtime/runtime.h"\n#include "runtime/win32/runtime.h"\n',
        "runtime/gtk/g.cpp": '#include "runtime/heap.h"\n#include "runtime/gtk/s.h"\n#include "runtime/win32/handles.h"\n',
        "runtime/win32/w.cpp": '#include "runtime/window_description.h"\n',
        "platform/x.cpp": '#include "runtime/gtk/s.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for name, text in tree.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                f.write(text)
        found = sorted(p.split(":")[0] for p in check(root))
    expected = ["clicker/y.h includes ../app/wrong.h", "runtime/CMakeLists.txt",
                "runtime/a.cpp includes ui/wrong.h", "runtime/gtk/g.cpp includes runtime/win32/handles.h",
                "ui/z.cpp includes runtime/win32/runtime.h"]
    if found != expected:
        print(f"self-test: the checker found {found}, expected {expected}")
        return False
    return True


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not self_test():
        return 1
    problems = check(os.path.abspath(sys.argv[1]))
    for problem in problems:
        print(problem)
    print(f"layers: {len(problems)} wrong-way dependencies")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
