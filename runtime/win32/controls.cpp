// The runtime's controls: its own Label and Timer classes, and the system
// EDIT and BUTTON controls set up as their descriptions say.

#include "runtime/win32/runtime.h"
#include "runtime/win32/runtime_state.h"

namespace runtime::detail {
namespace {

constexpr UINT kLabelTextFormat = DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;  // 0x124
// Every child gets these; WS_CLIPSIBLINGS keeps a child from painting over siblings that overlap
// it.
constexpr DWORD kChildStyle = WS_CHILD | WS_CLIPSIBLINGS;

// The record that AttachOrFind stored at WM_NCCREATE; null for a window that got none, before
// WM_NCCREATE, and after WM_NCDESTROY.
Control* ControlOf(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

// The runtime's own control classes find their record through the window;
// a window of such a class created without one behaves as a plain window.
Control* AttachOrFind(HWND hwnd, UINT message, LPARAM lParam) {
    // Only WM_NCCREATE carries the record, so messages that come before it find none and go to
    // DefWindowProcA in the callers.
    if (message == WM_NCCREATE) {
        if (Control* control = RecordFromCreateParams<Control>(lParam)) {
            control->hwnd = hwnd;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        }
    }
    Control* const control = ControlOf(hwnd);
    // At WM_NCDESTROY both links are cut so nothing reaches the dead handle; the record still
    // comes back for this last message.
    if (control != nullptr && message == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        control->hwnd = nullptr;
    }
    return control;
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* label = AttachOrFind(hwnd, message, lParam);
    if (label == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        // Nonzero reports the background as erased, so it is not filled once more before the
        // paint.
        case WM_ERASEBKGND: return 1;  // the paint fills the whole label
        case WM_PAINT: {
            // PaintDc draws into the DC that wParam carries when there is one, else between
            // BeginPaint and EndPaint.
            const PaintDc dc(hwnd, wParam);
            PaintLabel(*label, dc.get());
            return 0;
        }
        case WM_PRINTCLIENT:
            PaintLabel(*label, reinterpret_cast<HDC>(wParam));
            return 0;
        case LabelFeedbackMessage:
            RaiseEvent(label->events[Event::kFeedback], static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
            return 0;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* timer = AttachOrFind(hwnd, message, lParam);
    if (timer == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
        case WM_TIMER: {
            // The default processing runs before the periodic handler, and its result is what the
            // message returns.
            const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
            RaiseEvent(timer->events[Event::kPeriodic]);
            return result;
        }
        // The timer is stopped while the window still exists, as its SetTimer and KillTimer act on
        // this window; DefWindowProcA then runs.
        case WM_DESTROY: timer->timer.Destroy(); break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Success is the handle that CreateWindowExA returns: a creation that fails
// after WM_NCCREATE has been through WM_NCDESTROY already.
HWND CreateChild(const Window& window, const Control& control, DWORD exStyle, const char* className,
                 const char* text, DWORD style, int childId, void* params) {
    // control.unit must be set: position, size and the disabled flag all come from the
    // description.
    const UnitDescription& unit = *control.unit;
    if (unit.disabled) style |= WS_DISABLED;
    return CreateWindowExA(exStyle, className, text, style, unit.left, unit.top, unit.width, unit.height, window.hwnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(childId)), GetModuleHandleA(nullptr), params);
}

void SetGuiFont(HWND hwnd) {
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
}

// A one-line box lower than its font's text plus the edges is made that high.
void FitEditHeight(HWND box, const UnitDescription& unit) {
    TEXTMETRICA metrics{};
    {
        // The block ends before any resize, so the font is put back and the DC released first.
        const WindowDc dc(box);
        const DcSelection font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
        GetTextMetricsA(dc.get(), &metrics);
    }
    // For example a tmHeight of 13 and an edge of 2 give 17: a unit 15 high grows to 17, one 20
    // high stays as it is.
    const int needed = metrics.tmHeight + 2 * GetSystemMetrics(SM_CYEDGE);
    if (unit.height < needed) SetWindowPos(box, nullptr, 0, 0, unit.width, needed, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND CreateEditBox(const Window& window, const Control& control, int childId) {
    const EditBoxProperties props = PropertiesOf<EditBoxProperties>(*control.unit);
    DWORD style = kChildStyle | ES_LEFT | ES_AUTOHSCROLL;
    if (control.unit->tabStop) style |= WS_TABSTOP;
    if (!props.hideSelection) style |= ES_NOHIDESEL;
    // Only border 1 gives the sunken edge; every other value gives none.
    const DWORD exStyle = props.border == 1 ? WS_EX_CLIENTEDGE : 0;
    const HWND box = CreateChild(window, control, exStyle, "EDIT", props.text, style, childId, nullptr);
    if (box == nullptr) return nullptr;
    SetGuiFont(box);
    // A maximum of 0 asks for the system's default limit.
    SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(props.maximumLength), 0);
    // The selection ends at start plus length: start 2 and length 3 select the characters from 2
    // up to 5.
    SendMessageA(box, EM_SETSEL, static_cast<WPARAM>(props.selectionStart), props.selectionStart + props.selectionLength);
    SendMessageA(box, EM_SCROLLCARET, 0, 0);
    FitEditHeight(box, *control.unit);
    return box;
}

HWND CreateButton(const Window& window, const Control& control, int childId) {
    const ButtonProperties props = PropertiesOf<ButtonProperties>(*control.unit);
    DWORD style = kChildStyle | BS_CENTER | BS_VCENTER | BS_MULTILINE;
    // Type 1 makes the default push button, with its heavier border; any other type a plain one.
    style |= props.type == 1 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if (control.unit->tabStop) style |= WS_TABSTOP;
    const HWND button = CreateChild(window, control, 0, "BUTTON", props.caption, style, childId, nullptr);
    if (button != nullptr) SetGuiFont(button);
    return button;
}

}  // namespace

void RegisterControlClasses(HINSTANCE instance) {
    // CS_HREDRAW and CS_VREDRAW repaint the whole label on any resize, since its text is centred
    // vertically.
    RegisterRuntimeClass(instance, kLabelClass, LabelProc, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, true);
    RegisterRuntimeClass(instance, kTimerClass, TimerProc, 0, false);
}

bool CreateControl(Window& window, Control& control, int childId) {
    const UnitDescription& unit = *control.unit;
    switch (unit.type) {
        case UnitType::kLabel:
            // The caption is kept in the record, which PaintLabel draws, and is also given as the
            // window text.
            control.caption.Assign(PropertiesOf<LabelProperties>(unit).caption);
            // Passing the record as the creation parameter lets AttachOrFind link it to the window
            // at WM_NCCREATE.
            control.hwnd = CreateChild(window, control, 0, kLabelClass, control.caption.c_str(), kChildStyle, childId,
                                       &control);
            break;
        case UnitType::kTimer:
            control.hwnd = CreateChild(window, control, 0, kTimerClass, "", kChildStyle, childId, &control);
            if (control.hwnd == nullptr) break;
            // The timer calls must know the window before the period is written, as their SetTimer
            // and KillTimer act on it.
            control.timerCalls.hwnd = control.hwnd;
            control.timer.WritePeriod(PropertiesOf<TimerProperties>(unit).period);
            break;
        case UnitType::kEditBox: control.hwnd = CreateEditBox(window, control, childId); break;
        case UnitType::kButton: control.hwnd = CreateButton(window, control, childId); break;
        case UnitType::kWindow: control.hwnd = nullptr; break;  // a window is no control
    }
    return control.hwnd != nullptr;
}

void WriteLabelCaption(Control& label, const char* text) {
    label.caption.Assign(text);
    // The stored copy is what gets painted; the window text is kept equal to it.
    SetWindowTextA(label.hwnd, label.caption.c_str());
    InvalidateRect(label.hwnd, nullptr, FALSE);
}

void PaintLabel(const Control& label, HDC dc) {
    const LabelProperties props = PropertiesOf<LabelProperties>(*label.unit);
    RECT rect;
    GetClientRect(label.hwnd, &rect);
    // SavedDc puts font, background mode and text colour back afterwards; declared first, it
    // outlives the brush.
    const SavedDc saved(dc);
    // ResolveColour turns the button-face marker into the current system colour; any other value
    // is used as a COLORREF.
    const Brush background(CreateSolidBrush(ResolveColour(props.backgroundColour)));
    FillRect(dc, &rect, background.get());
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ResolveColour(props.textColour));
    // DT_NOCLIP: a caption wider than the label is cut by the window's own
    // clipping at its right edge, and never wraps.
    DrawTextA(dc, label.caption.c_str(), -1, &rect, kLabelTextFormat);
}

}  // namespace runtime::detail
