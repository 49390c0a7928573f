#!/usr/bin/env python3
"""Installs the Linux edition into a folder of its own and checks what lands there.

    check_install.py --build-dir B --app-id ID --make-icon make_icon.py --work-dir W

Runs `cmake --install B` twice, once with --prefix and once with DESTDIR, and
checks: that exactly the executable, its desktop entry and its icon are
installed, with their modes; that desktop-file-validate has nothing to say of
the entry and that the entry names what was installed (Exec, Icon,
StartupWMClass) and has its texts in English and Chinese; that the icon is the
64 x 64 picture the Windows icon is made of. Then it starts the installed
program as the entry says, on the X display in DISPLAY (run it under
xvfb-run), waits for its window to map, checks that the window's WM_CLASS is
the entry's StartupWMClass, closes the window as a window manager does
(WM_DELETE_WINDOW) and wants exit code 0.

Prints one line per check; exit code 1 if any failed.
"""

import argparse
import configparser
import ctypes
import os
import shlex
import shutil
import stat
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "linux"))
import png_image  # noqa: E402
import window_props  # noqa: E402

CHINESE_NAME = "鼠标连点器"
ICON_SIDE = 64

failures = []


def check(ok, what, detail=""):
    print(("ok      " if ok else "FAILED  ") + what + (f": {detail}" if detail and not ok else ""))
    if not ok:
        failures.append(what)
    return ok


def expected_files(app_id):
    """Each installed file, relative to the prefix, and its mode."""
    return {
        "bin/clicker": 0o755,
        f"share/applications/{app_id}.desktop": 0o644,
        f"share/icons/hicolor/64x64/apps/{app_id}.png": 0o644,
    }


def install(build_dir, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    done = subprocess.run(["cmake", "--install", build_dir, "--prefix", prefix], env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, text=True)
    check(done.returncode == 0, f"cmake --install --prefix {prefix}" + (" with DESTDIR" if destdir else ""),
          done.stdout + done.stderr)


def installed_files(root):
    """Every file under root (links and other kinds too), relative, with its permission bits and kind."""
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            mode = os.lstat(path).st_mode
            found[os.path.relpath(path, root)] = (stat.S_IMODE(mode), stat.S_ISREG(mode))
    return found


def check_files(root, app_id, label, under=""):
    """Checks the files under root; under: the folder between root and the prefix's contents (DESTDIR's usr/)."""
    found = installed_files(root)
    wanted = {os.path.join(under, name): mode for name, mode in expected_files(app_id).items()}
    check(set(found) == set(wanted), f"{label}: exactly the executable, the entry and the icon",
          f"missing {sorted(set(wanted) - set(found))}, unexpected {sorted(set(found) - set(wanted))}")
    for name, mode in wanted.items():
        if name in found:
            got_mode, regular = found[name]
            check(regular and got_mode == mode, f"{label}: {name} a file of mode {mode:o}",
                  f"mode {got_mode:o}, regular file: {regular}")


def read_entry(path):
    parser = configparser.RawConfigParser(delimiters=("=",), comment_prefixes=("#",), interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return dict(parser["Desktop Entry"]) if parser.has_section("Desktop Entry") else {}


def check_entry(prefix, app_id):
    path = os.path.join(prefix, "share", "applications", f"{app_id}.desktop")
    if not check(os.path.isfile(path), "desktop entry installed"):
        return None
    done = subprocess.run(["desktop-file-validate", path], stdin=subprocess.DEVNULL, capture_output=True,
                          text=True)
    report = (done.stdout + done.stderr).strip()
    # Hints and warnings count too: a clean entry draws no comment at all.
    check(done.returncode == 0 and not report, "desktop-file-validate: no error, warning or hint", report)
    entry = read_entry(path)
    for key in ("Name", "Comment", "Comment[zh_CN]", "Categories"):
        check(entry.get(key, "").strip() != "", f"entry has {key}")
    check(entry.get("Name[zh_CN]") == CHINESE_NAME, f"entry's Name[zh_CN] is {CHINESE_NAME}",
          repr(entry.get("Name[zh_CN]")))
    check(entry.get("Type") == "Application", "entry's Type is Application", repr(entry.get("Type")))
    check(entry.get("Terminal") == "false", "entry's Terminal is false", repr(entry.get("Terminal")))
    check(entry.get("Icon") == app_id, f"entry's Icon is {app_id}", repr(entry.get("Icon")))
    check(entry.get("StartupWMClass") == app_id, f"entry's StartupWMClass is {app_id}",
          repr(entry.get("StartupWMClass")))
    # Exec names the program as found on PATH: with the prefix's bin first, that is the installed one.
    argv = shlex.split(entry.get("Exec", ""))
    installed = os.path.join(prefix, "bin", "clicker")
    resolved = shutil.which(argv[0], path=os.path.join(prefix, "bin")) if argv else None
    check(resolved is not None and os.path.samefile(resolved, installed),
          "entry's Exec starts the installed executable", f"Exec={entry.get('Exec')!r} -> {resolved}")
    return entry if resolved else None


def check_icon(prefix, app_id, make_icon, work):
    path = os.path.join(prefix, "share", "icons", "hicolor", "64x64", "apps", f"{app_id}.png")
    reference = os.path.join(work, "reference.ico")
    subprocess.run([sys.executable, make_icon, reference], check=True, stdin=subprocess.DEVNULL)
    try:
        with open(path, "rb") as f:
            width, height, rows = png_image.png_pixels(f.read())
    except (OSError, ValueError) as error:
        check(False, "icon is a PNG image", str(error))
        return
    check((width, height) == (ICON_SIDE, ICON_SIDE), f"icon is {ICON_SIDE} x {ICON_SIDE}", f"{width} x {height}")
    with open(reference, "rb") as f:
        _, _, windows_rows = png_image.ico_pixels(f.read())
    differing = sum(a != b for row, windows_row in zip(rows, windows_rows) for a, b in zip(row, windows_row))
    check(rows == windows_rows, "icon has the Windows icon's pixels", f"{differing} pixels differ")


# -- the program on the display -------------------------------------------

CLIENT_MESSAGE = 33


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def send_delete_window(window):
    """What a window manager sends when the close box is clicked: WM_PROTOCOLS with WM_DELETE_WINDOW."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x.XFlush.argtypes = x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(None)
    if not display:
        raise RuntimeError("cannot open the X display")
    event = _Event()
    event.xclient.type = CLIENT_MESSAGE
    event.xclient.window = window
    event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", False)
    event.xclient.format = 32
    event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", False)
    x.XSendEvent(display, window, False, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


def check_running(prefix, entry, work):
    argv = shlex.split(entry["Exec"])
    env = dict(os.environ, PATH=os.path.join(prefix, "bin") + os.pathsep + os.environ.get("PATH", ""))
    with open(os.path.join(work, "clicker.log"), "wb") as log:
        program = subprocess.Popen(argv, cwd=work, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        started = time.monotonic()
        try:
            found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid)],
                                   stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=30)
            windows = found.stdout.split()
        except subprocess.TimeoutExpired:
            windows = []
        if not check(bool(windows), "the installed program's window maps", "none within 30 s"):
            return
        print(f"        mapped after {time.monotonic() - started:.1f} s")
        window = int(windows[0])
        title = window_props.title(window) or ""
        check(title.startswith(CHINESE_NAME), f"its title starts with {CHINESE_NAME}", repr(title))
        wm_class = window_props.wm_class(window)
        # A desktop matches the class half of WM_CLASS with the entry's StartupWMClass.
        check(wm_class is not None and wm_class[1] == entry.get("StartupWMClass"),
              "its WM_CLASS class is the entry's StartupWMClass", f"WM_CLASS {wm_class}")
        send_delete_window(window)
        try:
            code = program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "closing the window ends the program with exit code 0", f"exit code {code}")
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--app-id", required=True)
    parser.add_argument("--make-icon", required=True, help="app/resources/make_icon.py")
    parser.add_argument("--work-dir", required=True, help="emptied first")
    args = parser.parse_args(argv)

    work = os.path.abspath(args.work_dir)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    prefix = os.path.join(work, "prefix")
    destdir = os.path.join(work, "destdir")

    install(args.build_dir, prefix)
    check_files(prefix, args.app_id, "--prefix")
    install(args.build_dir, "/usr", destdir=destdir)
    check_files(destdir, args.app_id, "DESTDIR", under="usr")
    entry = check_entry(prefix, args.app_id)
    check_icon(prefix, args.app_id, args.make_icon, work)
    if entry is not None:
        check_running(prefix, entry, work)

    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("installed as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
