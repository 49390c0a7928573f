// Numbered properties of windows and controls, read and written through a
// control reference, on GTK.

#include <cstring>

#include "runtime/gtk/runtime_state.h"

namespace runtime {
namespace {

using detail::Control;
using detail::Window;

// A unit found by reference: the window itself or one of its controls.
struct Target {
    // Only window is tested by found(): a window target leaves control null, while a control
    // target sets both fields.
    Window* window = nullptr;
    Control* control = nullptr;
    UnitType type = UnitType::kWindow;
    OwnedText* tag = nullptr;
    bool found() const { return window != nullptr; }
};

// The window itself is matched first, by the identifier of its description's first unit. Anything
// else is looked up as a control. A reference matching neither yields the empty Target, whose
// found() is false.
Target Find(ControlRef ref) {
    for (Window* window = detail::Runtime().windows; window != nullptr; window = window->next) {
        if (window->description->identifier != ref.window) continue;
        if (ref.unit == window->description->units.front().identifier)
            return {window, nullptr, UnitType::kWindow, &window->tag};
    }
    // A control target carries its own window, its unit's type and its own tag, so callers treat
    // windows and controls alike.
    if (Control* control = detail::FindControl(ref))
        return {control->window, control, control->unit->type, &control->tag};
    return {};
}

// Returns a heap copy with its terminator, which the caller owns; null and empty text both give
// nullptr. Allocate ends the program rather than return null, so memcpy never gets a null block.
char* CopyText(const char* text) {
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length == 0) return nullptr;
    char* const copy = static_cast<char*>(Allocate(length + 1));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// The caption's property number depends on the type: kFirstTypeProperty for window, label and edit
// box, but kFirstTypeProperty + 2 for a button. A timer has no caption.
bool IsCaption(UnitType type, int32_t number) {
    switch (type) {
        case UnitType::kWindow:
        case UnitType::kLabel:
        case UnitType::kEditBox: return number == kFirstTypeProperty;
        case UnitType::kButton: return number == kFirstTypeProperty + 2;
        case UnitType::kTimer: return false;
    }
    return false;
}

// A timer's control widget is null, so a timer target yields nullptr here.
GtkWidget* WidgetOf(const Target& target) {
    return target.control != nullptr ? target.control->widget : target.window->widget;
}

}  // namespace

// The widget pointer itself serves as the handle; an unknown reference and a timer both give 0.
WindowHandle LookupHandle(ControlRef ref) {
    const Target target = Find(ref);
    return target.found() ? reinterpret_cast<WindowHandle>(WidgetOf(target)) : 0;
}

void WriteTextProperty(ControlRef ref, int32_t number, const char* text) {
    const Target target = Find(ref);
    if (!target.found()) return;
    // A null text is written as empty, so it clears a tag or a caption rather than being ignored.
    if (text == nullptr) text = "";
    // The tag is checked before IsCaption, so every type, timers included, keeps a tag.
    if (number == kTag) {
        target.tag->Assign(text);
        return;
    }
    if (!IsCaption(target.type, number)) return;
    switch (target.type) {
        case UnitType::kWindow: gtk_window_set_title(GTK_WINDOW(target.window->widget), text); break;
        // A label's text goes through WriteLabelCaption, and ReadTextProperty reads it back from
        // control->caption, not from the widget.
        case UnitType::kLabel: detail::WriteLabelCaption(*target.control, text); break;
        case UnitType::kEditBox: gtk_editable_set_text(GTK_EDITABLE(target.control->widget), text); break;
        case UnitType::kButton:
            gtk_button_set_label(GTK_BUTTON(target.control->widget), text);
            break;
        case UnitType::kTimer: break;
    }
}

char* ReadTextProperty(ControlRef ref, int32_t number) {
    const Target target = Find(ref);
    if (!target.found()) return nullptr;
    if (number == kTag) return CopyText(target.tag->c_str());
    if (!IsCaption(target.type, number)) return nullptr;
    switch (target.type) {
        case UnitType::kWindow: return CopyText(gtk_window_get_title(GTK_WINDOW(target.window->widget)));
        case UnitType::kLabel: return CopyText(target.control->caption.c_str());
        case UnitType::kEditBox: return CopyText(gtk_editable_get_text(GTK_EDITABLE(target.control->widget)));
        case UnitType::kButton: return CopyText(gtk_button_get_label(GTK_BUTTON(target.control->widget)));
        case UnitType::kTimer: break;
    }
    return nullptr;
}

void WriteIntProperty(ControlRef ref, int32_t number, int32_t value) {
    const Target target = Find(ref);
    if (!target.found()) return;
    Control* const control = target.control;
    // A timer takes only its period; every other number, visibility and position included, is
    // dropped before WidgetOf would hand back a null widget.
    if (target.type == UnitType::kTimer) {
        if (number == kFirstTypeProperty) control->timer.WritePeriod(value);
        return;
    }
    GtkWidget* const widget = WidgetOf(target);
    switch (number) {
        case kLeft:
        case kTop:
        case kWidth:
        case kHeight:
            if (control == nullptr) break;  // a window's place is its window manager's
            (number == kLeft ? control->rect.x : number == kTop ? control->rect.y
                                             : number == kWidth ? control->rect.width
                                                                : control->rect.height) = value;
            // Only the stored rect changes; queuing an allocation on the content lets
            // AllocateContent place the child at the new rectangle on the next layout.
            gtk_widget_queue_allocate(control->window->content);
            break;
        case kVisible: gtk_widget_set_visible(widget, value != 0); break;
        // The value is inverted: any nonzero value makes the widget insensitive.
        case kDisabled: gtk_widget_set_sensitive(widget, value == 0); break;
        default: break;
    }
}

int32_t ReadIntProperty(ControlRef ref, int32_t number) {
    const Target target = Find(ref);
    if (!target.found()) return 0;
    const Control* const control = target.control;
    // For a timer, every number other than its period reads 0.
    if (target.type == UnitType::kTimer) return number == kFirstTypeProperty ? control->timer.Period() : 0;
    GtkWidget* const widget = WidgetOf(target);
    switch (number) {
        // A window has no stored position, so its left and top read 0, and its width and height
        // are the widget's current size.
        case kLeft: return control != nullptr ? control->rect.x : 0;
        case kTop: return control != nullptr ? control->rect.y : 0;
        case kWidth: return control != nullptr ? control->rect.width : gtk_widget_get_width(widget);
        case kHeight: return control != nullptr ? control->rect.height : gtk_widget_get_height(widget);
        case kVisible: return gtk_widget_get_visible(widget) ? 1 : 0;
        case kDisabled: return gtk_widget_get_sensitive(widget) ? 0 : 1;
        default: return 0;
    }
}

}  // namespace runtime
