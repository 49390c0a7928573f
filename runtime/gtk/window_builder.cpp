// Building a window and its controls from a description, with GTK: a
// top-level GtkWindow whose content is exactly the client area that the
// description's outer size leaves on Windows, each control at its
// described rectangle whatever the theme's minimum sizes.

#include "runtime/gtk/runtime_state.h"
#include "runtime/gtk/x11_window.h"

namespace runtime::detail {
namespace {

// What Windows takes of a window's outer size: a fixed frame of 3 pixels
// on each side, and below the top one a caption of 19 (its 18 and an
// edge). The description gives outer sizes; clicker.exe's 177 x 156 leaves
// a client area of 171 x 131 under Wine, which the content here has.
constexpr int kFixedFrame = 3;
constexpr int kCaption = 19;

bool HasCaption(const WindowProperties& p) { return p.border != 0 && (*p.title != '\0' || p.controlBox); }

int ClientWidth(const UnitDescription& unit) {
    const WindowProperties p = PropertiesOf<WindowProperties>(unit);
    return unit.width - (p.border != 0 ? 2 * kFixedFrame : 0);
}

int ClientHeight(const UnitDescription& unit) {
    const WindowProperties p = PropertiesOf<WindowProperties>(unit);
    return unit.height - (p.border != 0 ? 2 * kFixedFrame : 0) - (HasCaption(p) ? kCaption : 0);
}

constexpr char kControlKey[] = "runtime-control";
constexpr char kWindowKey[] = "runtime-window";

Control* ControlOfWidget(GtkWidget* widget) {
    return static_cast<Control*>(g_object_get_data(G_OBJECT(widget), kControlKey));
}

// The content's layout: its size is the client area's; every child sits
// at its control's rectangle, the theme's minimum size notwithstanding.
GtkSizeRequestMode ConstantSize(GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; }

void MeasureContent(GtkWidget* content, GtkOrientation orientation, int, int* minimum, int* natural,
                    int* minimumBaseline, int* naturalBaseline) {
    const auto* window = static_cast<const Window*>(g_object_get_data(G_OBJECT(content), kWindowKey));
    *minimumBaseline = *naturalBaseline = -1;
    const UnitDescription& unit = window->description->units.front();
    *minimum = *natural = orientation == GTK_ORIENTATION_HORIZONTAL ? ClientWidth(unit) : ClientHeight(unit);
}

void AllocateContent(GtkWidget* content, int, int, int) {
    for (GtkWidget* child = gtk_widget_get_first_child(content); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        const Control* control = ControlOfWidget(child);
        if (control == nullptr || !gtk_widget_should_layout(child)) continue;
        // GTK wants every widget measured before it is allocated.
        int minimum = 0, natural = 0;
        gtk_widget_measure(child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
        gtk_widget_measure(child, GTK_ORIENTATION_VERTICAL, -1, &minimum, &natural, nullptr, nullptr);
        const GtkAllocation rect = {control->rect.x, control->rect.y, control->rect.width, control->rect.height};
        gtk_widget_size_allocate(child, &rect, -1);
    }
}

// By now GTK has disposed of the window's content and controls: the record
// goes last, and nothing of theirs leads back to it.
void OnDestroy(GtkWidget*, gpointer window) { AfterDestroy(static_cast<Window*>(window)); }

void CreateTopLevel(Window& window) {
    const UnitDescription& unit = window.description->units.front();
    const WindowProperties props = PropertiesOf<WindowProperties>(unit);
    window.widget = gtk_window_new();
    GtkWindow* const top = GTK_WINDOW(window.widget);
    gtk_window_set_title(top, props.title);
    gtk_window_set_resizable(top, FALSE);  // a fixed frame: no sizing
    gtk_window_set_decorated(top, HasCaption(props));
    gtk_window_set_deletable(top, props.controlBox);
    gtk_widget_set_name(window.widget, UnitWidgetName(unit.identifier).text);
    window.content = gtk_fixed_new();
    g_object_set_data(G_OBJECT(window.content), kWindowKey, &window);
    gtk_widget_set_layout_manager(window.content,
                                  gtk_custom_layout_new(ConstantSize, MeasureContent, AllocateContent));
    gtk_window_set_child(top, window.content);
    g_signal_connect(window.widget, "destroy", G_CALLBACK(OnDestroy), &window);
    PlaceOnRealize(top, props.startPosition == 1, unit.left, unit.top, ClientWidth(unit), ClientHeight(unit));
    GiveProgramIconOnRealize(top);
}

// The window and its controls, hidden, in the order and stacking that the
// description gives. False as soon as one cannot be created.
bool CreateWindowAndControls(Window& window) {
    CreateTopLevel(window);
    // Controls are created from the bottom of the list up, and each new
    // one is drawn over those before: the first in the list on top.
    const size_t count = window.controls.size();
    for (size_t k = 0; k < count; ++k) {
        Control& control = window.controls[count - 1 - k];
        if (!CreateControl(window, control)) return false;
        if (control.widget == nullptr) continue;  // a timer
        g_object_set_data(G_OBJECT(control.widget), kControlKey, &control);
        gtk_widget_set_parent(control.widget, window.content);
    }
    AddDescriptionStyle(window);
    AttachKeyboardRules(window);
    return true;
}

}  // namespace

bool BuildWindow(const WindowDescription& description) {
    if (description.units.empty()) return false;  // not even the window itself
    State& state = Runtime();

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
        const UnitDescription& unit = description.units[i + 1];
        control.window = &window;
        control.unit = &unit;
        control.listPosition = i + 1;
        control.rect = {unit.left, unit.top, unit.width, unit.height};
        control.events.Bind(*state.program, description, unit.identifier);
        control.tag.Assign(unit.tag);
    }

    state.eventsSuspended = true;
    const bool built = CreateWindowAndControls(window);
    state.eventsSuspended = false;
    if (!built) {
        if (window.widget != nullptr) gtk_window_destroy(GTK_WINDOW(window.widget));
        return false;
    }
    window.listed = true;
    window.next = state.windows;
    state.windows = record.release();

    GtkWidget* const widget = window.widget;
    RaiseEvent(window.events[Event::kCreated]);
    // The handler may have closed the window, and with it freed the record:
    // show it only if it is still there.
    for (Window* w = state.windows; w != nullptr; w = w->next) {
        if (w->widget != widget) continue;
        if (description.units.front().visible) {
            GiveInitialFocus(*w);
            gtk_window_present(GTK_WINDOW(widget));
        }
        break;
    }
    return true;
}

}  // namespace runtime::detail
