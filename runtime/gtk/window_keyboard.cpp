// The window's focus and keyboard rules on GTK, the same as on Windows:
// which control takes the focus first, Tab and Shift+Tab in the
// description's order (GTK's own order is by position), and Enter, Esc and
// F1, all looked at before the focused control sees the key.

#include "runtime/focus_order.h"
#include "runtime/gtk/runtime_state.h"

namespace runtime::detail {
namespace {

// Candidates for the focus rules, in list order (the window is position 0).
HeapArray<FocusCandidate> FocusCandidates(const Window& window) {
    HeapArray<FocusCandidate> candidates(window.controls.size());
    for (size_t i = 0; i < window.controls.size(); ++i) {
        const Control& control = window.controls[i];
        const bool widget = control.widget != nullptr;
        candidates[i] = {.listPosition = static_cast<int32_t>(control.listPosition),
                         .tabOrderKey = control.unit->tabOrderKey,
                         .visible = widget && gtk_widget_get_visible(control.widget),
                         .enabled = widget && gtk_widget_is_sensitive(control.widget),
                         .tabStop = control.unit->tabStop && control.unit->type != UnitType::kLabel &&
                                    control.unit->type != UnitType::kTimer};
    }
    return candidates;
}

// The control that has the focus: an edit box's focus sits in a widget of
// its own inside it.
int FocusedIndex(const Window& window) {
    GtkWidget* const focus = gtk_root_get_focus(GTK_ROOT(window.widget));
    for (size_t i = 0; i < window.controls.size(); ++i) {
        GtkWidget* const control = window.controls[i].widget;
        if (focus != nullptr && control != nullptr && (focus == control || gtk_widget_is_ancestor(focus, control)))
            return static_cast<int>(i);
    }
    return kNoFocus;
}

void MoveFocus(Window& window, bool backward) {
    const HeapArray<FocusCandidate> candidates = FocusCandidates(window);
    const int next = NextFocus({candidates.begin(), candidates.size()}, FocusedIndex(window), backward);
    if (next == kNoFocus) return;
    // An edit box selects its text as it takes the focus, for retyping.
    gtk_widget_grab_focus(window.controls[static_cast<size_t>(next)].widget);
}

// The window's default push button: the focused one, or else the first in
// list order.
GtkWidget* DefaultButton(const Window& window) {
    const int focused = FocusedIndex(window);
    GtkWidget* first = nullptr;
    for (size_t i = 0; i < window.controls.size(); ++i) {
        const Control& control = window.controls[i];
        if (control.unit->type != UnitType::kButton) continue;
        if (PropertiesOf<ButtonProperties>(*control.unit).type != 1) continue;
        if (static_cast<int>(i) == focused) return control.widget;
        if (first == nullptr) first = control.widget;
    }
    return first;
}

gboolean OnKeyPressed(GtkEventControllerKey*, guint key, guint, GdkModifierType state, gpointer record) {
    Window& window = *static_cast<Window*>(record);
    const WindowProperties props = PropertiesOf<WindowProperties>(window.description->units.front());
    const bool ctrlOrAlt = (state & (GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0;
    switch (key) {
        case GDK_KEY_Tab:
        case GDK_KEY_KP_Tab:
        case GDK_KEY_ISO_Left_Tab:  // Shift+Tab
            if (ctrlOrAlt) return FALSE;
            MoveFocus(window, key == GDK_KEY_ISO_Left_Tab || (state & GDK_SHIFT_MASK) != 0);
            return TRUE;
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // A push button with the focus ignores Enter: only the default
            // button takes it.
            if (GtkWidget* button = DefaultButton(window)) gtk_widget_activate(button);
            else if (props.enterMovesFocus) MoveFocus(window, false);
            return TRUE;
        case GDK_KEY_Escape:
            if (props.escCloses) gtk_window_close(GTK_WINDOW(window.widget));
            return TRUE;
        case GDK_KEY_F1: return TRUE;  // no help is set up
        default: return FALSE;
    }
}

}  // namespace

void AttachKeyboardRules(Window& window) {
    GtkEventController* const keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    g_signal_connect(keys, "key-pressed", G_CALLBACK(OnKeyPressed), &window);
    gtk_widget_add_controller(window.widget, keys);
}

void GiveInitialFocus(Window& window) {
    const HeapArray<FocusCandidate> candidates = FocusCandidates(window);
    const int first = InitialFocus({candidates.begin(), candidates.size()});
    if (first != kNoFocus) gtk_window_set_focus(GTK_WINDOW(window.widget), window.controls[static_cast<size_t>(first)].widget);
}

}  // namespace runtime::detail
