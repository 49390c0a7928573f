#!/usr/bin/python3
"""Holds a text on the X clipboard (CLIPBOARD) for another program to paste,
as the program a person copied from would: the way to put texts into the
clicker's delay box that no keyboard types in reasonable time (64 KiB of
digits) or at all (control characters).

    clipboard_owner.py FILE

FILE is read as UTF-8, exactly (newlines as they are). Prints "holding N"
(N characters) once the clipboard is ours, then serves every request for it
as UTF-8 text until it is ended (SIGTERM). GTK 4 through Debian's
python3-gi; the display is DISPLAY's.
"""

import signal
import sys

import gi

gi.require_version("Gdk", "4.0")
gi.require_version("Gtk", "4.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8", newline="") as f:
        text = f.read()
    Gtk.init()
    clipboard = Gdk.Display.get_default().get_clipboard()
    # As UTF8_STRING on X, which GTK's text widgets ask for first.
    content = Gdk.ContentProvider.new_for_bytes("text/plain;charset=utf-8", GLib.Bytes.new(text.encode("utf-8")))
    clipboard.set_content(content)
    print(f"holding {len(text)}", flush=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    loop.run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
