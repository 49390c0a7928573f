// The window procedure of the runtime's top-level windows, and what follows
// a window's destruction.

#include "runtime/win32/runtime.h"
#include "runtime/win32/runtime_state.h"

namespace runtime::detail {
namespace {

// The window record is gone from its list; the last window of the program
// ends the loop.
void AfterDestroy(Window* window) {
    State& state = Runtime();
    // Walking pointers to links makes unlinking the head and an inner record the same assignment.
    // A record not in the list leaves the list unchanged.
    for (Window** link = &state.windows; *link != nullptr; link = &(*link)->next) {
        if (*link == window) {
            *link = window->next;
            break;
        }
    }
    // The record is freed once it is unlinked, so neither the caller nor the list may touch it
    // afterwards.
    HeapRecord<Window>::Destroy(window);
    // Before the message loop has started, closing the last window does not post a quit.
    if (state.windows == nullptr && state.loopStarted) PostQuitMessage(0);
}

LRESULT FillBackground(const Window& window, HWND hwnd, HDC dc) {
    const WindowProperties props = PropertiesOf<WindowProperties>(window.description->units.front());
    RECT rect;
    GetClientRect(hwnd, &rect);
    const Brush brush(CreateSolidBrush(ResolveColour(props.backgroundColour)));
    FillRect(dc, &rect, brush.get());
    // A nonzero result tells the system the background is erased. The whole client area gets the
    // window unit's background colour.
    return 1;
}

LRESULT ColourEditBox(Window& window, HWND box, HDC dc) {
    const Control* control = FindControlByHandle(window, box);
    // Zero lets the caller fall back to the default colouring.
    if (control == nullptr) return 0;
    const EditBoxProperties props = PropertiesOf<EditBoxProperties>(*control->unit);
    SetTextColor(dc, ResolveColour(props.textColour));
    SetBkColor(dc, ResolveColour(props.backgroundColour));
    // A white background uses the stock brush and creates nothing. Otherwise one brush is created
    // the first time a box asks, kept in the window, and returned to every later request.
    if (props.backgroundColour == Rgb(255, 255, 255)) return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    if (!window.editBrush) window.editBrush.reset(CreateSolidBrush(ResolveColour(props.backgroundColour)));
    return reinterpret_cast<LRESULT>(window.editBrush.get());
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE carries the record through the create parameters. Storing it in the user data
    // lets every later message find it.
    if (message == WM_NCCREATE) {
        if (Window* window = RecordFromCreateParams<Window>(lParam)) {
            window->hwnd = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        }
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    // Messages before the record is attached, or after WM_NCDESTROY clears it, take the default
    // path.
    if (window == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);

    switch (message) {
        case WM_ERASEBKGND: return FillBackground(*window, hwnd, reinterpret_cast<HDC>(wParam));
        case WM_CTLCOLOREDIT: {
            const LRESULT brush = ColourEditBox(*window, reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam));
            if (brush != 0) return brush;
            break;
        }
        case WM_COMMAND:
            // A button's click notification comes back to the button itself.
            if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
                const Control* button = FindControlByHandle(*window, reinterpret_cast<HWND>(lParam));
                if (button != nullptr && button->unit->type == UnitType::kButton)
                    RaiseEvent(button->events[Event::kClicked]);
                // Any BN_CLICKED from a child is consumed here, even when no button control
                // matches.
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                // Only a focused child of this window is remembered. Focus elsewhere leaves the
                // earlier value in place.
                if (focus != nullptr && IsChild(hwnd, focus)) window->rememberedFocus = focus;
            }
            break;  // the default activation gives the window the focus
        case WM_SETFOCUS:
            PassFocusOn(*window);
            return 0;
        case WM_NCDESTROY: {
            // The record is detached before default destruction, so messages sent during it take
            // the null path.
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            window->hwnd = nullptr;
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            // A window whose build failed is still its builder's to free.
            if (window->listed) AfterDestroy(window);
            return result;
        }
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace runtime::detail
