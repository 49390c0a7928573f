"""When each top-level X window is mapped, seen from the X server's side.

Polling `xdotool search --onlyvisible` finds a window only at its next poll
and starts a process per poll; this listens instead: a connection of its own
to the display asks the root window for its children's structure events
(SubstructureNotifyMask), and a thread stamps each MapNotify with
time.monotonic() as it arrives. A window is told apart by _NET_WM_PID, the
Unix process id that Wine writes on each of its X windows: the name cannot
serve, since Wine writes a Chinese title as COMPOUND_TEXT, which Xlib's
XFetchName does not return.

libX11 is reached through ctypes: nothing to build or install beyond the
library that Xvfb and xdotool already bring.
"""

import ctypes
import ctypes.util
import os
import select
import threading
import time

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
XA_CARDINAL = 6
# XEvent is a union padded to 24 longs; in XMapEvent the mapped window
# follows type, serial, send_event, display and event.
EVENT_SIZE = 24 * ctypes.sizeof(ctypes.c_long)
MAP_WINDOW_OFFSET = 5 * ctypes.sizeof(ctypes.c_long)


def _load_xlib():
    lib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    display, window = ctypes.c_void_p, ctypes.c_ulong
    lib.XOpenDisplay.restype = display
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XDefaultRootWindow.restype = window
    lib.XDefaultRootWindow.argtypes = [display]
    lib.XSelectInput.argtypes = [display, window, ctypes.c_long]
    lib.XSync.argtypes = [display, ctypes.c_int]
    lib.XNextEvent.argtypes = [display, ctypes.c_void_p]
    lib.XPending.argtypes = [display]
    lib.XConnectionNumber.argtypes = [display]
    lib.XCloseDisplay.argtypes = [display]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [display, ctypes.c_char_p, ctypes.c_int]
    lib.XGetWindowProperty.argtypes = [
        display, window, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    return lib


class MapWatcher:
    """Every MapNotify of a child of the root window, as (monotonic time, window, pid or None)."""

    def __init__(self):
        self._x = _load_xlib()
        self._display = None
        for _ in range(20):
            self._display = self._x.XOpenDisplay(None)
            if self._display:
                break
            time.sleep(0.5)
        if not self._display:
            raise RuntimeError("cannot open the X display")
        self._pid_atom = self._x.XInternAtom(self._display, b"_NET_WM_PID", 0)
        root = self._x.XDefaultRootWindow(self._display)
        self._x.XSelectInput(self._display, root, SUBSTRUCTURE_NOTIFY_MASK)
        self._x.XSync(self._display, 0)  # selected before anything is launched
        self._maps = []
        self._changed = threading.Condition()
        # close() writes here: the listener waits on it beside the X connection.
        self._stop_read, self._stop_write = os.pipe()
        self._listener = threading.Thread(target=self._listen, daemon=True)
        self._listener.start()

    def close(self):
        """Ends the listener and closes the connection: before the X server goes, whose loss Xlib
        would otherwise answer by ending this whole process."""
        if self._display is None:
            return
        os.write(self._stop_write, b"x")
        self._listener.join()
        self._x.XCloseDisplay(self._display)
        self._display = None
        os.close(self._stop_read)
        os.close(self._stop_write)

    def _window_pid(self, window):
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self._x.XGetWindowProperty(self._display, window, self._pid_atom, 0, 1, 0, XA_CARDINAL,
                                            ctypes.byref(kind), ctypes.byref(form), ctypes.byref(count),
                                            ctypes.byref(after), ctypes.byref(data))
        pid = None
        if status == 0 and data.value:
            if form.value == 32 and count.value == 1:
                pid = ctypes.c_long.from_address(data.value).value
            self._x.XFree(data)
        return pid

    def _listen(self):
        event = ctypes.create_string_buffer(EVENT_SIZE)
        connection = self._x.XConnectionNumber(self._display)
        while True:
            while self._x.XPending(self._display) > 0:
                self._x.XNextEvent(self._display, event)
                if int.from_bytes(event.raw[:4], "little") != MAP_NOTIFY:
                    continue
                when = time.monotonic()
                window = ctypes.c_ulong.from_buffer(event, MAP_WINDOW_OFFSET).value
                with self._changed:
                    self._maps.append((when, window, self._window_pid(window)))
                    self._changed.notify_all()
            readable, _, _ = select.select([connection, self._stop_read], [], [])
            if self._stop_read in readable:
                return

    def wait_for_pid(self, pid, since, timeout):
        """The time of the first map after since of a window of process pid, or None at the timeout."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for when, _, owner in self._maps:
                    if when >= since and owner == pid:
                        return when
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._changed.wait(left)
