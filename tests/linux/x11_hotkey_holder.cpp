// Takes a bare key (default F5) as a global hotkey before the clicker
// starts, the way some other program on the desktop might: XGrabKey on the
// root window, for the key alone and with CapsLock, NumLock and both, since
// a lock that is on counts in the key's modifier state. The native
// counterpart of tests/e2e/hotkey_holder.cpp.
//
//   x11_hotkey_holder [--once] [KEYSYM]
//
// Prints one line on what it got, then one per press it is given:
//   held F5 got=bare,capslock,numlock,capslock+numlock refused=
//   partly F5 got=bare refused=capslock,numlock,capslock+numlock
//   refused F5 got= refused=bare,capslock,numlock,capslock+numlock
//   pressed F5 state=0x12
// A grab is refused (BadAccess) when another client holds that key and
// modifier combination on the root window. Any other modifier (Ctrl,
// Shift, Alt, Super) is not grabbed: such a press goes to the focused
// window as before.
//
// Stays until killed, and the server lets the grabs go with the connection.
// --once prints the first line and leaves at once: a probe for whether the
// key is free, exit code 0 if every grab was got, 1 if not. Exit code 2:
// bad arguments, no display, or an X error other than BadAccess.

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The X error of the last request (BadAccess: another client holds the key).
int g_lastError = 0;

int RecordError(Display*, XErrorEvent* error) {
    g_lastError = error->error_code;
    return 0;
}

// NumLock's modifier bit is whichever ModN the keymap puts Num_Lock on
// (Mod2 on Xvfb's and most keymaps).
unsigned NumLockMask(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    XModifierKeymap* map = XGetModifierMapping(display);
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (map->modifiermap[modifier * map->max_keypermod + i] == numLock) mask = 1u << modifier;
        }
    }
    XFreeModifiermap(map);
    return mask ? mask : Mod2Mask;
}

struct Variant {
    const char* name;
    unsigned modifiers;
};

}  // namespace

int main(int argc, char** argv) {
    bool once = false;
    const char* keyName = "F5";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) {
            once = true;
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: x11_hotkey_holder [--once] [KEYSYM]\n");
            return 2;
        } else {
            keyName = argv[i];
        }
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_hotkey_holder: cannot open display %s\n", XDisplayName(nullptr));
        return 2;
    }
    const KeySym keysym = XStringToKeysym(keyName);
    const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    if (keycode == 0) {
        std::fprintf(stderr, "x11_hotkey_holder: no key %s in the keymap\n", keyName);
        return 2;
    }
    const unsigned numLock = NumLockMask(display);
    const Variant variants[] = {
        {"bare", 0}, {"capslock", LockMask}, {"numlock", numLock}, {"capslock+numlock", LockMask | numLock}};

    XSetErrorHandler(RecordError);
    const Window root = DefaultRootWindow(display);
    std::string got, refused;
    for (const Variant& variant : variants) {
        g_lastError = 0;
        XGrabKey(display, keycode, variant.modifiers, root, False, GrabModeAsync, GrabModeAsync);
        XSync(display, False);  // the error, if any, arrives now
        if (g_lastError != 0 && g_lastError != BadAccess) {
            std::fprintf(stderr, "x11_hotkey_holder: XGrabKey of %s failed with X error %d\n", keyName, g_lastError);
            return 2;
        }
        std::string& list = g_lastError == 0 ? got : refused;
        if (!list.empty()) list += ',';
        list += variant.name;
    }
    const char* verdict = refused.empty() ? "held" : got.empty() ? "refused" : "partly";
    std::printf("%s %s got=%s refused=%s\n", verdict, keyName, got.c_str(), refused.c_str());
    std::fflush(stdout);
    if (once) {
        XCloseDisplay(display);
        return refused.empty() ? 0 : 1;
    }

    // No event mask on the root: a grabbed key comes to us without one, and
    // selecting KeyPress there would also bring keys that other windows let
    // propagate, which are not ours.
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);  // a lost display ends the program here
        if (event.type == KeyPress && event.xkey.keycode == keycode) {
            std::printf("pressed %s state=0x%x\n", keyName, event.xkey.state);
            std::fflush(stdout);
        }
    }
}
