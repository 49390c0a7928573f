// An X window that notes when each press of button 1 reaches it, to the
// microsecond, so that the native benchmark can see how evenly a clicker
// clicks at 1 ms as well as at 100. tests/linux/x11_click_target stamps in
// milliseconds and rewrites a whole file per batch of events: too coarse
// for a 1 ms period.
//
//   timing_target FILE [X Y [WIDTH HEIGHT]]
//
// FILE gets one line per event, appended the moment it is read from the
// X connection, in the format of the Wine bench's timing_target.exe so
// that one reader serves both (bench/timing_stats.py):
//   F 1000000   first, once the window is mapped: ticks per second
//   D <us>      ButtonPress of button 1, CLOCK_MONOTONIC in microseconds
//   U <us>      ButtonRelease of button 1
// Each line goes out with one write() (no buffer in between), so a reader
// polling the file sees every event read so far; it must leave alone a
// last line without its newline. Nothing is repainted per click: the
// target should cost the clicking as little as it can.
//
// The window is titled "timing target" and carries _NET_WM_PID. It ends on
// SIGTERM or SIGINT.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

static int g_file = -1;

static long long MonotonicMicroseconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

static void WriteLine(char kind, long long value) {
    char line[40];
    const int length = snprintf(line, sizeof line, "%c %lld\n", kind, value);
    if (length > 0 && write(g_file, line, (size_t)length) != length) {
        perror("timing_target: write");
        exit(1);
    }
}

static void SetTitleAndOwner(Display* display, Window window) {
    const char* title = "timing target";
    XStoreName(display, window, title);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace, (const unsigned char*)title,
                    (int)strlen(title));
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = True;  // xdotool windowfocus may give it the keyboard
    XSetWMHints(display, window, hints);
    XFree(hints);
}

// SIGTERM and SIGINT arrive as data on a descriptor: the one poll() below
// waits for them and for X events alike.
static int BlockedSignalsFd(void) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, NULL);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

static int ArgInt(int argc, char** argv, int index, int fallback) {
    return index < argc ? atoi(argv[index]) : fallback;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: timing_target FILE [X Y [WIDTH HEIGHT]]\n");
        return 2;
    }
    g_file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (g_file < 0) {
        perror(argv[1]);
        return 1;
    }
    const int signalFd = BlockedSignalsFd();
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "timing_target: cannot open display %s\n", XDisplayName(NULL));
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes = {0};
    attributes.background_pixel = 0xC8E6FF;  // the Wine target's colour
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    const Window window = XCreateWindow(
        display, RootWindow(display, screen), ArgInt(argc, argv, 2, 20), ArgInt(argc, argv, 3, 20),
        (unsigned)ArgInt(argc, argv, 4, 200), (unsigned)ArgInt(argc, argv, 5, 120), 0, CopyFromParent, InputOutput,
        CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    SetTitleAndOwner(display, window);
    XMapWindow(display, window);
    XFlush(display);

    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Stamped first thing: the time is when the press came off the connection.
            const long long now = MonotonicMicroseconds();
            if (event.type == MapNotify) {
                WriteLine('F', 1000000);
            } else if ((event.type == ButtonPress || event.type == ButtonRelease) && event.xbutton.button == Button1) {
                WriteLine(event.type == ButtonPress ? 'D' : 'U', now);
            }
        }
        struct pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents & POLLIN) break;
    }
    XCloseDisplay(display);
    close(g_file);
    return 0;
}
