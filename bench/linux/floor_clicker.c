// The least clicker there can be on X, the floor the benchmark measures the
// clicker against: a timerfd on CLOCK_MONOTONIC with the period and, at each
// wake-up, the same five calls the clicker makes per tick (two
// XQueryPointer reads, an XTestFakeMotionEvent to the x of the first and
// the y of the second, XTestFakeButtonEvent press and release) and one
// XFlush, and nothing else. Like the clicker, one click per wake-up however
// many periods have passed.
//
//   floor_clicker PERIOD_MS CLICKS
//
// The first click comes one period after the start; the program ends after
// CLICKS clicks.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/timerfd.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3 || atoi(argv[1]) <= 0 || atol(argv[2]) <= 0) {
        fprintf(stderr, "usage: floor_clicker PERIOD_MS CLICKS\n");
        return 2;
    }
    const int period = atoi(argv[1]);
    const long clicks = atol(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "floor_clicker: cannot open display %s\n", XDisplayName(NULL));
        return 1;
    }
    const Window rootWindow = DefaultRootWindow(display);
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    const struct timespec every = {period / 1000, (long)(period % 1000) * 1000000L};
    const struct itimerspec schedule = {every, every};
    if (timer < 0 || timerfd_settime(timer, 0, &schedule, NULL) != 0) {
        perror("floor_clicker: timerfd");
        return 1;
    }
    for (long done = 0; done < clicks;) {
        uint64_t expirations = 0;
        if (read(timer, &expirations, sizeof expirations) != sizeof expirations) continue;
        Window root, child;
        int firstX, firstY, secondX, secondY, windowX, windowY;
        unsigned mask;
        if (!XQueryPointer(display, rootWindow, &root, &child, &firstX, &firstY, &windowX, &windowY, &mask)) continue;
        if (!XQueryPointer(display, rootWindow, &root, &child, &secondX, &secondY, &windowX, &windowY, &mask)) continue;
        XTestFakeMotionEvent(display, -1, firstX, secondY, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XFlush(display);
        ++done;
    }
    XCloseDisplay(display);
    return 0;
}
