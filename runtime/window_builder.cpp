// Building a window from its description, the window procedure of the
// runtime's windows, and the window's focus and keyboard rules.

#include <vector>

#include "runtime/runtime.h"
#include "runtime/runtime_state.h"
#include "ui/focus_order.h"

namespace runtime::detail {
namespace {

constexpr DWORD kWindowStyleFixed = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

void RegisterClasses(HINSTANCE instance) {
    static bool registered = false;
    if (registered) return;
    registered = RegisterRuntimeClass(instance, kWindowClass, WindowProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, true);
    RegisterControlClasses(instance);
}

void LoadProgramIcons(State& state, HINSTANCE instance) {
    if (state.bigIcon != nullptr || state.smallIcon != nullptr) return;
    state.bigIcon = static_cast<HICON>(LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON, 32, 32, 0));
    state.smallIcon = static_cast<HICON>(LoadImageA(instance, "DEFAULT_ICON", IMAGE_ICON, 16, 16, 0));
}

DWORD WindowStyle(const ui::WindowProperties& p) {
    DWORD style = WS_CLIPCHILDREN;
    if (p.border != 0 && (*p.title != '\0' || p.controlBox)) style |= WS_CAPTION;
    if (p.controlBox) style |= WS_SYSMENU;
    if (p.minimiseBox) style |= WS_MINIMIZEBOX;
    if (p.maximiseBox) style |= WS_MAXIMIZEBOX;
    return style;
}

// Candidates for the focus rules, in list order (the window is position 0).
std::vector<ui::FocusCandidate> FocusCandidates(const Window& window) {
    std::vector<ui::FocusCandidate> candidates;
    for (const auto& control : window.controls) {
        candidates.push_back({.listPosition = static_cast<int32_t>(control->listPosition),
                              .tabOrderKey = control->unit->tabOrderKey,
                              .visible = IsWindowVisible(control->hwnd) != FALSE,
                              .enabled = IsWindowEnabled(control->hwnd) != FALSE,
                              .tabStop = control->unit->tabStop && control->unit->type != ui::UnitType::kLabel &&
                                         control->unit->type != ui::UnitType::kTimer});
    }
    return candidates;
}

HWND ControlAt(const Window& window, int index) {
    return index == ui::kNoFocus ? nullptr : window.controls[static_cast<size_t>(index)]->hwnd;
}

// The window has the focus: hand it to the control it remembers, or else to
// the first one in Tab order.
void PassFocusOn(Window& window) {
    HWND target = window.rememberedFocus;
    if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target))
        target = ControlAt(window, ui::InitialFocus(FocusCandidates(window)));
    if (target != nullptr) SetFocus(target);
}

void MoveFocus(Window& window, bool backward) {
    const std::vector<ui::FocusCandidate> candidates = FocusCandidates(window);
    int current = ui::kNoFocus;
    const HWND focus = GetFocus();
    for (size_t i = 0; i < window.controls.size(); ++i)
        if (window.controls[i]->hwnd == focus || IsChild(window.controls[i]->hwnd, focus)) current = static_cast<int>(i);
    const int next = ui::NextFocus(candidates, current, backward);
    if (next == ui::kNoFocus) return;
    const Control& control = *window.controls[static_cast<size_t>(next)];
    SetFocus(control.hwnd);
    // As in dialogs: tabbing into a box selects its text for retyping.
    if (control.unit->type == ui::UnitType::kEditBox) SendMessageA(control.hwnd, EM_SETSEL, 0, -1);
}

// The window's default push button: the focused one, or else the first in
// list order.
HWND DefaultButton(const Window& window) {
    const HWND focus = GetFocus();
    HWND first = nullptr;
    for (const auto& control : window.controls) {
        if (control->unit->type != ui::UnitType::kButton) continue;
        if (ui::PropertiesOf<ui::ButtonProperties>(*control->unit).type != 1) continue;
        if (control->hwnd == focus) return focus;
        if (first == nullptr) first = control->hwnd;
    }
    return first;
}

bool HandleWindowKey(Window& window, const MSG& msg) {
    if (msg.message != WM_KEYDOWN) return false;
    const ui::WindowProperties props = ui::PropertiesOf<ui::WindowProperties>(window.description->units.front());
    const bool ctrlOrAlt = (GetKeyState(VK_CONTROL) < 0) || (GetKeyState(VK_MENU) < 0);
    switch (msg.wParam) {
        case VK_TAB:
            if (ctrlOrAlt) return false;
            MoveFocus(window, GetKeyState(VK_SHIFT) < 0);
            return true;
        case VK_RETURN: {
            const Control* focused = FindControlByHandle(window, GetFocus());
            if (focused != nullptr && focused->unit->type == ui::UnitType::kEditBox &&
                ui::PropertiesOf<ui::EditBoxProperties>(*focused->unit).multiLine)
                return false;
            if (HWND button = DefaultButton(window)) SendMessageA(button, BM_CLICK, 0, 0);
            else if (props.enterMovesFocus) MoveFocus(window, false);
            return true;
        }
        case VK_ESCAPE:
            if (props.escCloses) PostMessageA(window.hwnd, WM_CLOSE, 0, 0);
            return true;
        case VK_F1:
            return true;  // no help is set up
        default: return false;
    }
}

// After the window is gone: the last window of the program ends the loop.
void AfterDestroy(Window* window) {
    State& state = Runtime();
    if (window != nullptr && window->editBrush != nullptr) DeleteObject(window->editBrush);
    for (auto it = state.windows.begin(); it != state.windows.end(); ++it) {
        if (it->get() == window) {
            state.windows.erase(it);
            break;
        }
    }
    if (state.windows.empty() && state.loopStarted) PostQuitMessage(0);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Window*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        window->hwnd = hwnd;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);

    switch (message) {
        case WM_ERASEBKGND: {
            const ui::WindowProperties props = ui::PropertiesOf<ui::WindowProperties>(window->description->units.front());
            RECT rect;
            GetClientRect(hwnd, &rect);
            HBRUSH brush = CreateSolidBrush(ResolveColour(props.backgroundColour));
            FillRect(reinterpret_cast<HDC>(wParam), &rect, brush);
            DeleteObject(brush);
            return 1;
        }
        case WM_CTLCOLOREDIT: {
            const Control* box = FindControlByHandle(*window, reinterpret_cast<HWND>(lParam));
            if (box == nullptr) break;
            const ui::EditBoxProperties props = ui::PropertiesOf<ui::EditBoxProperties>(*box->unit);
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, ResolveColour(props.textColour));
            SetBkColor(dc, ResolveColour(props.backgroundColour));
            if (props.backgroundColour == ui::Rgb(255, 255, 255))
                return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
            if (window->editBrush == nullptr) window->editBrush = CreateSolidBrush(ResolveColour(props.backgroundColour));
            return reinterpret_cast<LRESULT>(window->editBrush);
        }
        case WM_COMMAND:
            // A button's click notification comes back to the button itself.
            if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
                const Control* button = FindControlByHandle(*window, reinterpret_cast<HWND>(lParam));
                if (button != nullptr && button->unit->type == ui::UnitType::kButton)
                    RaiseEvent(window->description->identifier, button->unit->identifier, ui::Event::kClicked);
                return 0;
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) {
                const HWND focus = GetFocus();
                if (focus != nullptr && IsChild(hwnd, focus)) window->rememberedFocus = focus;
            }
            break;  // the default activation gives the window the focus
        case WM_SETFOCUS:
            PassFocusOn(*window);
            return 0;
        case WM_NCDESTROY: {
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            AfterDestroy(window);
            return result;
        }
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Creates the top-level window, centred, at its outer size.
bool CreateTopLevel(Window& window, HINSTANCE instance) {
    const ui::UnitDescription& unit = window.description->units.front();
    const ui::WindowProperties props = ui::PropertiesOf<ui::WindowProperties>(unit);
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
    if (state.bigIcon != nullptr) SendMessageA(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(state.bigIcon));
    if (state.smallIcon != nullptr)
        SendMessageA(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(state.smallIcon));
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

bool OfferKeyboardMessage(const MSG& msg) {
    if (msg.message < WM_KEYFIRST || msg.message > WM_KEYLAST || msg.hwnd == nullptr) return false;
    // The addressed window and its parents up to the top level may take it;
    // of the runtime's windows only the top-level ones have keyboard rules.
    for (HWND hwnd = msg.hwnd; hwnd != nullptr;
         hwnd = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr) {
        if (Window* window = FindWindowByHandle(hwnd)) return HandleWindowKey(*window, msg);
    }
    return false;
}

bool BuildWindow(const ui::WindowDescription& description) {
    State& state = Runtime();
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterClasses(instance);
    LoadProgramIcons(state, instance);

    auto owned = std::make_unique<Window>();
    Window& window = *owned;
    window.description = &description;
    window.tag = description.units.front().tag;
    for (size_t i = 1; i < description.units.size(); ++i) {
        auto control = std::make_unique<Control>();
        control->window = &window;
        control->unit = &description.units[i];
        control->listPosition = i;
        control->tag = control->unit->tag;
        window.controls.push_back(std::move(control));
    }
    state.windows.push_back(std::move(owned));

    state.eventsSuspended = true;
    bool built = CreateTopLevel(window, instance);
    // Controls are created from the bottom of the list up.
    for (size_t k = 0; built && k < window.controls.size(); ++k) {
        Control& control = *window.controls[window.controls.size() - 1 - k];
        built = CreateControl(window, control, kFirstChildId + kChildIdStep * static_cast<int>(k));
    }
    if (built) {
        // Stacking order is list order: the first control on top.
        HWND above = HWND_TOP;
        for (const auto& control : window.controls) {
            SetWindowPos(control->hwnd, above, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
            above = control->hwnd;
        }
        for (auto it = window.controls.rbegin(); it != window.controls.rend(); ++it) {
            const Control& control = **it;
            const bool shown = control.unit->visible && control.unit->type != ui::UnitType::kTimer;
            ShowWindow(control.hwnd, shown ? SW_SHOWNA : SW_HIDE);
        }
    }
    state.eventsSuspended = false;
    if (!built) {
        if (window.hwnd != nullptr) DestroyWindow(window.hwnd);  // also drops it from the list
        else AfterDestroy(&window);
        return false;
    }

    const HWND hwnd = window.hwnd;
    const uint32_t windowId = description.identifier;
    const uint32_t windowUnit = description.units.front().identifier;
    RaiseEvent(windowId, windowUnit, ui::Event::kCreated);
    // The handler may have closed the window: show it only if it is still there.
    if (IsWindow(hwnd) && FindWindowByHandle(hwnd) != nullptr && description.units.front().visible)
        ShowWindow(hwnd, SW_SHOW);
    return true;
}

}  // namespace runtime::detail
