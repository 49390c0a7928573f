// Numbered properties of windows and controls, read and written through a
// control reference.

#include <cstring>

#include "runtime/win32/runtime.h"
#include "runtime/win32/runtime_state.h"

namespace runtime {
namespace {

using detail::Control;
using detail::Window;

// A unit found by reference: the window itself or one of its controls.
struct Target {
    Window* window = nullptr;
    Control* control = nullptr;
    HWND hwnd = nullptr;
    UnitType type = UnitType::kWindow;
    // Points at the window's or control's own tag, so writes through it change the record.
    OwnedText* tag = nullptr;
};

// Looks among the windows whose identifier matches; the window itself is its description's first
// unit, and any other unit is looked up as a control. Nothing found gives an empty Target, whose
// null hwnd makes every caller stop.
Target Find(ControlRef ref) {
    for (Window* window = detail::Runtime().windows; window != nullptr; window = window->next) {
        if (window->description->identifier != ref.window) continue;
        if (ref.unit == window->description->units.front().identifier)
            return {window, nullptr, window->hwnd, UnitType::kWindow, &window->tag};
    }
    if (Control* control = detail::FindControl(ref))
        return {control->window, control, control->hwnd, control->unit->type, &control->tag};
    return {};
}

char* CopyText(const char* text, size_t length) {
    // An empty text reads as null; Allocate ends the program rather than return null.
    if (length == 0) return nullptr;
    char* const copy = static_cast<char*>(Allocate(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

char* ReadWindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0) return nullptr;
    char* const text = static_cast<char*>(Allocate(static_cast<size_t>(length) + 1));
    const int copied = GetWindowTextA(hwnd, text, length + 1);
    // The terminator goes after what was actually copied; when nothing was copied the block is
    // freed and the text reads as none.
    text[copied > 0 ? copied : 0] = '\0';
    if (copied <= 0) {
        Free(text);
        return nullptr;
    }
    return text;
}

// Geometry relative to the parent's client area (or the screen for a window).
RECT Placement(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    // Only a child's rectangle is mapped from the screen to the parent's client area; the two
    // points are the RECT's corners.
    if (HWND parent = GetParent(hwnd); parent != nullptr && (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD))
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool IsCaption(UnitType type, int32_t number) {
    switch (type) {
        case UnitType::kWindow:
        case UnitType::kLabel:
        case UnitType::kEditBox: return number == kFirstTypeProperty;
        // A button's caption is the third property of its type; a timer has none.
        case UnitType::kButton: return number == kFirstTypeProperty + 2;
        case UnitType::kTimer: return false;
    }
    return false;
}

}  // namespace

WindowHandle LookupHandle(ControlRef ref) { return ToHandle(Find(ref).hwnd); }

void WriteTextProperty(ControlRef ref, int32_t number, const char* text) {
    const Target target = Find(ref);
    if (target.hwnd == nullptr) return;
    if (text == nullptr) text = "";
    if (number == kTag) {
        target.tag->Assign(text);
    } else if (IsCaption(target.type, number)) {
        // A label's caption goes through WriteLabelCaption so the painted copy changes too.
        if (target.type == UnitType::kLabel) detail::WriteLabelCaption(*target.control, text);
        else SetWindowTextA(target.hwnd, text);
    }
}

char* ReadTextProperty(ControlRef ref, int32_t number) {
    const Target target = Find(ref);
    if (target.hwnd == nullptr) return nullptr;
    // The caller gets a copy of its own, from Allocate.
    if (number == kTag) return CopyText(target.tag->c_str(), target.tag->size());
    if (!IsCaption(target.type, number)) return nullptr;
    if (target.type == UnitType::kLabel) return CopyText(target.control->caption.c_str(), target.control->caption.size());
    // Captions of the other units are read back from the window text.
    return ReadWindowText(target.hwnd);
}

void WriteIntProperty(ControlRef ref, int32_t number, int32_t value) {
    const Target target = Find(ref);
    if (target.hwnd == nullptr) return;
    // A timer's first type property is its period.
    if (target.type == UnitType::kTimer && number == kFirstTypeProperty) {
        target.control->timer.WritePeriod(value);
        return;
    }
    switch (number) {
        case kLeft:
        case kTop:
        case kWidth:
        case kHeight: {
            RECT rect = Placement(target.hwnd);
            int32_t place[4] = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
            // The property number indexes place, so kLeft to kHeight must be 0 to 3 in that order;
            // writing a width of 200 keeps left, top and height and sets place[2] to 200.
            place[number] = value;
            SetWindowPos(target.hwnd, nullptr, place[0], place[1], place[2], place[3],
                         SWP_NOZORDER | SWP_NOACTIVATE);
            break;
        }
        case kVisible:
            // SW_SHOWNA shows without activating; a timer's visibility is left alone.
            if (target.type != UnitType::kTimer) ShowWindow(target.hwnd, value != 0 ? SW_SHOWNA : SW_HIDE);
            break;
        // Any nonzero value disables.
        case kDisabled: EnableWindow(target.hwnd, value == 0); break;
        default: break;
    }
}

int32_t ReadIntProperty(ControlRef ref, int32_t number) {
    const Target target = Find(ref);
    if (target.hwnd == nullptr) return 0;
    if (target.type == UnitType::kTimer && number == kFirstTypeProperty)
        return target.control->timer.Period();
    const RECT rect = Placement(target.hwnd);
    switch (number) {
        case kLeft: return rect.left;
        case kTop: return rect.top;
        case kWidth: return rect.right - rect.left;
        case kHeight: return rect.bottom - rect.top;
        // A timer always reads as hidden.
        case kVisible: return target.type == UnitType::kTimer ? 0 : IsWindowVisible(target.hwnd) ? 1 : 0;
        // Reads 1 when disabled, the reverse of IsWindowEnabled.
        case kDisabled: return IsWindowEnabled(target.hwnd) ? 0 : 1;
        default: return 0;
    }
}

}  // namespace runtime
