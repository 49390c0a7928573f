// The runtime's controls: its own Label and Timer classes, and the system
// EDIT and BUTTON controls set up as their descriptions say.

#include "runtime/runtime.h"
#include "runtime/runtime_state.h"

namespace runtime::detail {
namespace {

constexpr UINT kLabelTextFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;  // 0x124
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS;

Control* ControlOf(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

void AttachControl(HWND hwnd, LPARAM createParams) {
    auto* control = static_cast<Control*>(reinterpret_cast<CREATESTRUCTA*>(createParams)->lpCreateParams);
    control->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
}

// Keeps a DC's state for the length of one paint.
class SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedDc() { RestoreDC(dc_, saved_); }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    HDC dc_;
    int saved_;
};

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) AttachControl(hwnd, lParam);
    Control* label = ControlOf(hwnd);
    if (label == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_ERASEBKGND: return 1;  // the paint fills the whole label
        case WM_PAINT: {
            PAINTSTRUCT ps;
            const HDC dc = BeginPaint(hwnd, &ps);
            PaintLabel(*label, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintLabel(*label, reinterpret_cast<HDC>(wParam));
            return 0;
        case LabelFeedbackMessage:
            RaiseEvent(label->window->description->identifier, label->unit->identifier, ui::Event::kFeedback,
                       static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            return 0;
        case WM_NCDESTROY: SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) AttachControl(hwnd, lParam);
    Control* timer = ControlOf(hwnd);
    if (timer == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_TIMER: {
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            RaiseEvent(timer->window->description->identifier, timer->unit->identifier, ui::Event::kPeriodic);
            return result;
        }
        case WM_DESTROY: timer->timer->control.Destroy(); break;
        case WM_NCDESTROY: SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0); break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateChild(const Window& window, const Control& control, DWORD exStyle, const char* className,
                 const char* text, DWORD style, int childId, void* params) {
    const ui::UnitDescription& unit = *control.unit;
    if (unit.disabled) style |= WS_DISABLED;
    return CreateWindowExA(exStyle, className, text, style, unit.left, unit.top, unit.width, unit.height, window.hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)), GetModuleHandleA(nullptr), params);
}

void SetGuiFont(HWND hwnd) {
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

// A one-line box lower than its font's text plus the edges is made that high.
void FitEditHeight(HWND box, const ui::UnitDescription& unit) {
    const HDC dc = GetDC(box);
    TEXTMETRICA metrics{};
    {
        SavedDc saved(dc);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsA(dc, &metrics);
    }
    ReleaseDC(box, dc);
    const int needed = metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE);
    if (unit.height < needed) SetWindowPos(box, nullptr, 0, 0, unit.width, needed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void RegisterControlClasses(HINSTANCE instance) {
    RegisterRuntimeClass(instance, kLabelClass, LabelProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, true);
    RegisterRuntimeClass(instance, kTimerClass, TimerProc, 0, false);
}

bool CreateControl(Window& window, Control& control, int childId) {
    const ui::UnitDescription& unit = *control.unit;
    switch (unit.type) {
        case ui::UnitType::kLabel: {
            control.caption = ui::PropertiesOf<ui::LabelProperties>(unit).caption;
            CreateChild(window, control, 0, kLabelClass, control.caption.c_str(), kChildStyle, childId, &control);
            break;
        }
        case ui::UnitType::kTimer: {
            control.timer = std::make_unique<TimerState>();
            if (CreateChild(window, control, 0, kTimerClass, "", kChildStyle, childId, &control) == nullptr) break;
            control.timer->calls.hwnd = control.hwnd;
            control.timer->control.WritePeriod(ui::PropertiesOf<ui::TimerProperties>(unit).period);
            break;
        }
        case ui::UnitType::kEditBox: {
            const ui::EditBoxProperties props = ui::PropertiesOf<ui::EditBoxProperties>(unit);
            DWORD style = kChildStyle | ES_LEFT | ES_AUTOHSCROLL;
            if (unit.tabStop) style |= WS_TABSTOP;
            if (!props.hideSelection) style |= ES_NOHIDESEL;
            const DWORD exStyle = props.border == 1 ? WS_EX_CLIENTEDGE : 0;
            control.hwnd = CreateChild(window, control, exStyle, "EDIT", props.text, style, childId, nullptr);
            if (control.hwnd == nullptr) break;
            SetGuiFont(control.hwnd);
            SendMessageA(control.hwnd, EM_LIMITTEXT, static_cast<WPARAM>(props.maximumLength), 0);
            SendMessageA(control.hwnd, EM_SETSEL, static_cast<WPARAM>(props.selectionStart),
                         props.selectionStart + props.selectionLength);
            SendMessageA(control.hwnd, EM_SCROLLCARET, 0, 0);
            FitEditHeight(control.hwnd, unit);
            break;
        }
        case ui::UnitType::kButton: {
            const ui::ButtonProperties props = ui::PropertiesOf<ui::ButtonProperties>(unit);
            DWORD style = kChildStyle | BS_CENTER | BS_VCENTER | BS_MULTILINE;
            style |= props.type == 1 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            if (unit.tabStop) style |= WS_TABSTOP;
            control.hwnd = CreateChild(window, control, 0, "BUTTON", props.caption, style, childId, nullptr);
            if (control.hwnd != nullptr) SetGuiFont(control.hwnd);
            break;
        }
        case ui::UnitType::kWindow: break;
    }
    return control.hwnd != nullptr;
}

void WriteLabelCaption(Control& label, const char* text) {
    label.caption = text;
    SetWindowTextA(label.hwnd, text);
    InvalidateRect(label.hwnd, nullptr, FALSE);
}

void PaintLabel(const Control& label, HDC dc) {
    const ui::LabelProperties props = ui::PropertiesOf<ui::LabelProperties>(*label.unit);
    RECT rect;
    GetClientRect(label.hwnd, &rect);
    SavedDc saved(dc);
    const HBRUSH background = CreateSolidBrush(ResolveColour(props.backgroundColour));
    FillRect(dc, &rect, background);
    DeleteObject(background);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ResolveColour(props.textColour));
    // DT_NOCLIP: a caption wider than the label is cut by the window's own
    // clipping at its right edge, and never wraps.
    DrawTextA(dc, label.caption.c_str(), -1, &rect, kLabelTextFormat);
}

}  // namespace runtime::detail
