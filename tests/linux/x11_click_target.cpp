// A plain X window that counts the button presses and releases it gets, and
// notes the keys pressed while it has the keyboard focus, so that a test can
// see what synthesized clicks and keys really arrive. The native counterpart
// of tests/e2e/click_target.cpp, writing the same counts file.
//
//   x11_click_target COUNTS_FILE [X Y [WIDTH HEIGHT]]
//
// The window is titled "click target" (WM_NAME and _NET_WM_NAME), carries
// _NET_WM_PID, and asks to sit at X, Y (default 40, 40; 300 x 200), at a
// fixed size (WM_NORMAL_HINTS minimum and maximum). Without a window manager
// (Xvfb runs none) it is mapped exactly there; the keyboard focus is the
// test's to give it (xdotool windowfocus). Its _NET_WM_ICON holds two plain
// icons, 16 x 16 of ARGB 0xFF0078D7 and 32 x 32 of 0x80FF8000, known values
// for a reader of that property to be tried on.
//
// COUNTS_FILE gets key=value lines, replaced whole (write aside, then
// rename), so a reader never sees half of it:
//   ready=1      the window is mapped and can be clicked
//   down=N up=N  presses and releases of button 1
//   dblclk=0     X has no double-click event; kept for the Wine reader
//   other=N      presses of any other button (2, 3, the wheel's 4 to 7...)
//   other_buttons=B,B,...  which buttons those were, in order (capped)
//   unpaired=N   a press of button 1 while held, or a release while not held
//   held=0|1     whether button 1 is down now
//   press_ms=T,T,...  each press of button 1, in ms of CLOCK_MONOTONIC since
//                the start (the first kMaxPressTimes presses)
//   keys=K,K,... every KeyPress as its keysym name (XKeysymToString of the
//                key's unshifted keysym), led by ctrl+, shift+, alt+ and
//                super+ for the modifiers in the event's state; an
//                auto-repeated key appears once per repeat (capped)
//   end=1
//
// The file is written when the queue of X events is empty after counting
// at least one: every event the window has taken is in it, and a burst of
// events costs one write, not one each.
//
// Closes on WM_DELETE_WINDOW, SIGTERM or SIGINT (exit code 0), writing the
// counts one last time.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr size_t kMaxPressTimes = 4000;
constexpr size_t kMaxKeys = 2000;
constexpr size_t kMaxOtherButtons = 200;
constexpr unsigned long kBackground = 0xC8E6FF;  // RGB(200,230,255), as the Wine target's
constexpr unsigned long kIconSmall = 0xFF0078D7;  // opaque ARGB
constexpr unsigned long kIconLarge = 0x80FF8000;  // half transparent

struct Counts {
    unsigned down = 0;
    unsigned up = 0;
    unsigned other = 0;
    unsigned unpaired = 0;
    bool held = false;
    std::vector<long> pressMs;
    std::vector<unsigned> otherButtons;
    std::vector<std::string> keys;
};

Counts g_counts;
std::string g_path;
std::string g_tempPath;
long g_startMs = 0;

long MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

template <typename T>
void WriteList(FILE* f, const char* key, const std::vector<T>& items) {
    std::fprintf(f, "%s=", key);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) std::fputc(',', f);
        if constexpr (std::is_same_v<T, std::string>) {
            std::fputs(items[i].c_str(), f);
        } else {
            std::fprintf(f, "%ld", static_cast<long>(items[i]));
        }
    }
    std::fputc('\n', f);
}

void WriteCounts() {
    FILE* f = std::fopen(g_tempPath.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "ready=1\ndown=%u\nup=%u\ndblclk=0\nother=%u\n", g_counts.down, g_counts.up, g_counts.other);
    WriteList(f, "other_buttons", g_counts.otherButtons);
    std::fprintf(f, "unpaired=%u\nheld=%d\n", g_counts.unpaired, g_counts.held ? 1 : 0);
    WriteList(f, "press_ms", g_counts.pressMs);
    WriteList(f, "keys", g_counts.keys);
    std::fprintf(f, "end=1\n");
    // A reader polls the file; a rename keeps every version it sees whole.
    if (std::fclose(f) == 0) std::rename(g_tempPath.c_str(), g_path.c_str());
}

void OnButtonPress(const XButtonEvent& event) {
    if (event.button != Button1) {
        ++g_counts.other;
        if (g_counts.otherButtons.size() < kMaxOtherButtons) g_counts.otherButtons.push_back(event.button);
        return;
    }
    ++g_counts.down;
    if (g_counts.held) ++g_counts.unpaired;
    g_counts.held = true;
    if (g_counts.pressMs.size() < kMaxPressTimes) g_counts.pressMs.push_back(MonotonicMs() - g_startMs);
}

void OnButtonRelease(const XButtonEvent& event) {
    if (event.button != Button1) return;
    ++g_counts.up;
    if (!g_counts.held) ++g_counts.unpaired;
    g_counts.held = false;
}

void OnKeyPress(XKeyEvent& event) {
    if (g_counts.keys.size() >= kMaxKeys) return;
    std::string name;
    if (event.state & ControlMask) name += "ctrl+";
    if (event.state & ShiftMask) name += "shift+";
    if (event.state & Mod1Mask) name += "alt+";
    if (event.state & Mod4Mask) name += "super+";
    // Index 0: the key's own keysym, so that Shift+a reads shift+a and the
    // modifier is said once, by the prefix.
    const KeySym keysym = XLookupKeysym(&event, 0);
    const char* keysymName = keysym == NoSymbol ? nullptr : XKeysymToString(keysym);
    name += keysymName ? keysymName : "keycode" + std::to_string(event.keycode);
    g_counts.keys.push_back(name);
}

void Paint(Display* display, Window window, GC gc) {
    char line[96];
    std::snprintf(line, sizeof line, "click target: down %u up %u", g_counts.down, g_counts.up);
    XClearWindow(display, window);
    XDrawString(display, window, gc, 8, 20, line, static_cast<int>(std::strlen(line)));
}

void SetTitleAndOwner(Display* display, Window window) {
    const char* title = "click target";
    XStoreName(display, window, title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title), static_cast<int>(std::strlen(title)));
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XClassHint classHint{const_cast<char*>("x11_click_target"), const_cast<char*>("ClickTarget")};
    XSetClassHint(display, window, &classHint);
}

// Two plain icons, 16 x 16 of kIconSmall and 32 x 32 of kIconLarge, so that
// a test can try its reader of _NET_WM_ICON on known values.
void SetIcons(Display* display, Window window) {
    std::vector<long> icons;
    for (const auto& [size, argb] : {std::pair{16L, kIconSmall}, std::pair{32L, kIconLarge}}) {
        icons.push_back(size);
        icons.push_back(size);
        icons.insert(icons.end(), static_cast<size_t>(size * size), static_cast<long>(argb));
    }
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icons.data()), static_cast<int>(icons.size()));
}

void AskForPlace(Display* display, Window window, int x, int y, int width, int height) {
    // USPosition: a window manager, where there is one, keeps the place
    // asked. The size is fixed: the counts are for the rectangle given.
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | USSize | PMinSize | PMaxSize;
    hints->x = x;
    hints->y = y;
    hints->width = hints->min_width = hints->max_width = width;
    hints->height = hints->min_height = hints->max_height = height;
    XSetWMNormalHints(display, window, hints);
    XFree(hints);
    XWMHints* wmHints = XAllocWMHints();
    wmHints->flags = InputHint;
    wmHints->input = True;
    XSetWMHints(display, window, wmHints);
    XFree(wmHints);
}

int ArgInt(char** argv, int argc, int index, int fallback) {
    return index < argc ? std::atoi(argv[index]) : fallback;
}

// SIGTERM and SIGINT come as readable data on a descriptor, so that the
// one poll() below waits for them and for X events alike.
int BlockedSignalsFd() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    return signalfd(-1, &signals, SFD_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: x11_click_target COUNTS_FILE [X Y [WIDTH HEIGHT]]\n");
        return 2;
    }
    g_path = argv[1];
    g_tempPath = g_path + ".new";
    const int x = ArgInt(argv, argc, 2, 40);
    const int y = ArgInt(argv, argc, 3, 40);
    const int width = ArgInt(argv, argc, 4, 300);
    const int height = ArgInt(argv, argc, 5, 200);
    g_startMs = MonotonicMs();

    const int signalFd = BlockedSignalsFd();
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_click_target: cannot open display %s\n", XDisplayName(nullptr));
        return 1;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = kBackground;
    attributes.border_pixel = BlackPixel(display, screen);
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | ExposureMask | StructureNotifyMask;
    const Window window =
        XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    SetTitleAndOwner(display, window);
    SetIcons(display, window);
    AskForPlace(display, window, x, y, width, height);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XMapWindow(display, window);

    bool mapped = false;
    bool running = true;
    while (running) {
        bool counted = false;
        while (running && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            switch (event.type) {
            case MapNotify:
                // Counted as a change: the first file says ready=1 only now,
                // when a click at the window would reach it.
                mapped = counted = true;
                break;
            case ButtonPress:
                OnButtonPress(event.xbutton);
                counted = true;
                break;
            case ButtonRelease:
                OnButtonRelease(event.xbutton);
                counted = true;
                break;
            case KeyPress:
                OnKeyPress(event.xkey);
                counted = true;
                break;
            case MappingNotify:
                // A key bound anew (xdotool types a character the keymap
                // lacks that way) must be looked up in the new keymap.
                XRefreshKeyboardMapping(&event.xmapping);
                break;
            case Expose:
                if (event.xexpose.count == 0) Paint(display, window, gc);
                break;
            case ClientMessage:
                if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) running = false;
                break;
            default:
                break;
            }
        }
        if (counted && mapped) {
            WriteCounts();
            Paint(display, window, gc);
        }
        if (!running) break;
        // Sending the paint can read events that arrived meanwhile into
        // Xlib's queue (libxcb reads while it writes), and then the socket
        // has nothing left to wake poll() for them: a release would wait
        // there, uncounted, until the next event. XPending flushes, and
        // says whether anything is queued now.
        if (XPending(display) > 0) continue;
        pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {signalFd, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        if (waits[1].revents & POLLIN) running = false;
        // A closed connection: XPending reports it through Xlib's I/O
        // error handler, which ends the program.
    }
    WriteCounts();
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}
