// The clicker's port on X: the delay box's UTF-8 text in GBK, and the
// cursor and the input stream through XQueryPointer and XTest.
//
// A press and its release go to the X server in one flush, so the server
// has both or neither: nothing the program meets between them (a close, a
// fatal error, a signal) can leave the button held down.

#include <X11/extensions/XTest.h>
#include <gdk/x11/gdkx.h>

#include "platform/code_page_936.h"
#include "platform/runtime_clicker_port.h"

namespace platform {
namespace {

Display* XDisplay() {
    GdkDisplay* const display = gdk_display_get_default();
    return GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

}  // namespace

char* RuntimeClickerPort::ReadDelayText() {
    char* const utf8 = runtime::ReadTextProperty(delayBox_, runtime::kFirstTypeProperty);
    if (utf8 == nullptr) return nullptr;
    char* const gbk = ToCodePage936(utf8);
    runtime::Free(utf8);
    return gbk;
}

bool RuntimeClickerPort::GetCursorPos(clicker::ScreenPoint& point) {
    Display* const x = XDisplay();
    if (x == nullptr) return false;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    // False: the pointer is on another screen, and the position means nothing here.
    if (!XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) return false;
    point = {rootX, rootY};
    return true;
}

void RuntimeClickerPort::SetCursorPos(int32_t x, int32_t y) {
    if (Display* const display = XDisplay()) XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
}

void RuntimeClickerPort::MouseEvent(uint32_t flags, int32_t, int32_t, uint32_t, uintptr_t) {
    Display* const x = XDisplay();
    if (x == nullptr) return;
    const struct {
        uint32_t flag;
        unsigned button;
        bool press;
    } kButtons[] = {
        {clicker::kMouseLeftDown, 1, true},
        {clicker::kMouseLeftUp, 1, false},
        {clicker::kMouseRightDown, 3, true},
        {clicker::kMouseRightUp, 3, false},
    };
    bool released = false;
    for (const auto& b : kButtons) {
        if ((flags & b.flag) == 0) continue;
        XTestFakeButtonEvent(x, b.button, b.press ? True : False, CurrentTime);
        released = released || !b.press;
    }
    // The release completes the click: the motion, the press and it go out together.
    if (released) XFlush(x);
}

}  // namespace platform
