// Building a window and its controls from a description.

#include "runtime/win32/runtime.h"
#include "runtime/win32/runtime_state.h"

namespace runtime::detail {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

namespace {

void RegisterClasses(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    registered = RegisterRuntimeClass(instance, kWindowClass, WindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, true);
    RegisterControlClasses(instance);
}

// The program's icon, for every window without one of its own: loaded once
// at both sizes and kept for the whole run.
void LoadProgramIcons(State& state, HINSTANCE instance) {
    if (state.bigIcon || state.smallIcon) return;
    state.bigIcon.reset(static_cast<HICON>(LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0)));
    state.smallIcon.reset(static_cast<HICON>(LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON, 16, 16, 0)));
}

DWORD WindowStyle(const WindowProperties& p) {
    DWORD style = WS_CLIPCHILDREN;
    if (p.border != 0 && (*p.title != '\0' || p.controlBox)) style |= WS_CAPTION;
    if (p.controlBox) style |= WS_SYSMENU;
    if (p.minimiseBox) style |= WS_MINIMIZEBOX;
    if (p.maximiseBox) style |= WS_MAXIMIZEBOX;
    return style;
}

// Creates the top-level window, centred, at its outer size. Success is what
// CreateWindowExA returns: a creation that fails after WM_NCCREATE has
// already been through WM_NCDESTROY.
bool CreateTopLevel(Window& window, HINSTANCE instance) {
    const UnitDescription& unit = window.description->units.front();
    const WindowProperties props = PropertiesOf<WindowProperties>(unit);
    int x = unit.left;
    int y = unit.top;
    if (props.startPosition == 1) {
        x = (GetSystemMetrics(SM_CXSCREEN) - unit.width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - unit.height) / 2;
    }
    const DWORD style = WindowStyle(props) | (unit.disabled ? WS_DISABLED : 0);
    const HWND hwnd = CreateWindowExA(0, kWindowClass, props.title, style, x, y, unit.width, unit.height, nullptr,
                                      nullptr, instance, &window);
    if (hwnd == nullptr) return false;
    RECT rect;
    GetWindowRect(hwnd, &rect);
    if (rect.right - rect.left != unit.width || rect.bottom - rect.top != unit.height)
        SetWindowPos(hwnd, nullptr, rect.left, rect.top, unit.width, unit.height, SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const State& state = Runtime();
    if (state.bigIcon) SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.bigIcon.get()));
    if (state.smallIcon) SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.smallIcon.get()));
    return true;
}

// The window and its controls, hidden, in the order and stacking that the
// description gives. False as soon as one cannot be created.
bool CreateWindowAndControls(Window& window, HINSTANCE instance) {
    if (!CreateTopLevel(window, instance)) return false;
    // Controls are created from the bottom of the list up.
    const size_t count = window.controls.size();
    for (size_t k = 0; k < count; ++k) {
        const int childId = kFirstChildId + kChildIdStep * static_cast<int>(k);
        if (!CreateControl(window, window.controls[count - 1 - k], childId)) return false;
    }
    // Stacking order is list order: the first control on top.
    HWND above = HWND_TOP;
    for (const Control& control : window.controls) {
        SetWindowPos(control.hwnd, above, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
        above = control.hwnd;
    }
    for (size_t k = 0; k < count; ++k) {
        const Control& control = window.controls[count - 1 - k];
        const bool shown = control.unit->visible && control.unit->type != UnitType::kTimer;
        ShowWindow(control.hwnd, shown ? SW_SHOWNA : SW_HIDE);
    }
    return true;
}

}  // namespace

// The runtime's classes have no background brush: their windows fill
// themselves.
bool RegisterRuntimeClass(HINSTANCE instance, const char* name, WNDPROC procedure, UINT style, bool arrowCursor) {
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = arrowCursor ? LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)) : nullptr;
    wc.lpszClassName = name;
    return RegisterClassA(&wc) != 0;
}

bool BuildWindow(const WindowDescription& description) {
    if (description.units.empty()) return false;  // not even the window itself
    State& state = Runtime();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterClasses(instance);
    LoadProgramIcons(state, instance);

    // The builder owns the record until the window stands; a failure on the
    // way frees it here, and only here.
    HeapRecord<Window> record;
    Window& window = *record;
    window.description = &description;
    window.events.Bind(*state.program, description, description.units.front().identifier);
    window.tag.Assign(description.units.front().tag);
    window.controls = HeapArray<Control>(description.units.size() - 1);
    for (size_t i = 0; i < window.controls.size(); ++i) {
        Control& control = window.controls[i];
        control.window = &window;
        control.unit = &description.units[i + 1];
        control.listPosition = i + 1;
        control.events.Bind(*state.program, description, control.unit->identifier);
        control.tag.Assign(control.unit->tag);
    }

    state.eventsSuspended = true;
    const bool built = CreateWindowAndControls(window, instance);
    state.eventsSuspended = false;
    if (!built) {
        if (window.hwnd != nullptr) DestroyWindow(window.hwnd);
        return false;
    }
    window.listed = true;
    window.next = state.windows;
    state.windows = record.release();

    const HWND hwnd = window.hwnd;
    RaiseEvent(window.events[Event::kCreated]);
    // The handler may have closed the window, and with it freed the record:
    // show it only if it is still there.
    if (FindWindowByHandle(hwnd) != nullptr && IsWindow(hwnd) && description.units.front().visible)
        ShowWindow(hwnd, SW_SHOW);
    return true;
}

}  // namespace runtime::detail
