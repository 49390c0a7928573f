// The runtime's controls on GTK: labels, edit boxes and push buttons as
// GTK widgets set up as their descriptions say, and the timer's clock.

#include <glib-unix.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "runtime/gtk/runtime_state.h"

namespace runtime::detail {
namespace {

// Alignments of the description: 0 left or top, 1 centred, 2 right or
// bottom.
float Alignment(int32_t value) { return value == 1 ? 0.5f : value == 2 ? 1.0f : 0.0f; }

GtkWidget* CreateLabel(Control& control) {
    const LabelProperties props = PropertiesOf<LabelProperties>(*control.unit);
    control.caption.Assign(props.caption);
    GtkWidget* const label = gtk_label_new(control.caption.c_str());
    gtk_label_set_xalign(GTK_LABEL(label), Alignment(props.horizontalAlignment));
    gtk_label_set_yalign(GTK_LABEL(label), Alignment(props.verticalAlignment));
    gtk_label_set_wrap(GTK_LABEL(label), props.wordWrap);
    gtk_label_set_single_line_mode(GTK_LABEL(label), !props.wordWrap);
    // Never wrapped, and not cut either: this font's outlines set ASCII a
    // pixel wider than the bitmaps Windows draws it from, and a caption
    // that fits its label there (the hint, 72 pixels) runs a little past
    // its edge here rather than lose its last character.
    gtk_widget_set_overflow(label, GTK_OVERFLOW_VISIBLE);
    return label;
}

GtkWidget* CreateEditBox(const Control& control) {
    const EditBoxProperties props = PropertiesOf<EditBoxProperties>(*control.unit);
    GtkWidget* const box = gtk_entry_new();
    gtk_editable_set_text(GTK_EDITABLE(box), props.text);
    // 0: no limit of its own.
    gtk_entry_set_max_length(GTK_ENTRY(box), props.maximumLength > 0 ? props.maximumLength : 0);
    gtk_entry_set_has_frame(GTK_ENTRY(box), props.border != 0);
    gtk_editable_set_alignment(GTK_EDITABLE(box), Alignment(props.alignment));
    gtk_editable_set_position(GTK_EDITABLE(box), props.selectionStart);
    return box;
}

void OnClicked(GtkButton*, gpointer control) {
    RaiseEvent(static_cast<Control*>(control)->events[Event::kClicked]);
}

GtkWidget* CreateButton(Control& control) {
    const ButtonProperties props = PropertiesOf<ButtonProperties>(*control.unit);
    GtkWidget* const button = gtk_button_new_with_label(props.caption);
    if (GtkWidget* caption = gtk_button_get_child(GTK_BUTTON(button)); GTK_IS_LABEL(caption)) {
        gtk_label_set_xalign(GTK_LABEL(caption), Alignment(props.horizontalAlignment));
        gtk_label_set_yalign(GTK_LABEL(caption), Alignment(props.verticalAlignment));
    }
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &control);
    return button;
}

}  // namespace

WidgetName UnitWidgetName(uint32_t identifier) {
    WidgetName name;
    std::snprintf(name.text, sizeof name.text, "u%08" PRIX32, identifier);
    return name;
}

bool TimerfdCalls::Open(Control& owner) {
    fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd_ < 0) return false;
    source_ = g_unix_fd_add(fd_, G_IO_IN, OnExpired, &owner);
    // Left in the poll set while its callback runs. Otherwise GLib takes the
    // descriptor out before each dispatch and puts it back after, and both
    // steps write the loop's wake-up eventfd: every tick would cost two
    // writes and a second, empty turn of the loop. The callback clicks and
    // returns; it runs no loop in which the source could come again.
    g_source_set_can_recurse(g_main_context_find_source_by_id(nullptr, source_), TRUE);
    return true;
}

void TimerfdCalls::Close() {
    if (source_ != 0) g_source_remove(source_);
    if (fd_ >= 0) close(fd_);
    source_ = 0;
    fd_ = -1;
}

// The first tick one period after the write, then one every period on that
// grid.
void TimerfdCalls::SetSystemTimer(int32_t period) {
    const time_t seconds = period / 1000;
    const long nanoseconds = static_cast<long>(period % 1000) * 1000000L;
    const itimerspec every = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    timerfd_settime(fd_, 0, &every, nullptr);
}

void TimerfdCalls::KillSystemTimer() {
    const itimerspec disarmed = {};
    timerfd_settime(fd_, 0, &disarmed, nullptr);
}

gboolean TimerfdCalls::OnExpired(gint fd, GIOCondition, gpointer owner) {
    // However many periods have passed since the last wake-up (a busy loop
    // may have let several go by), one event: ticks never come in bursts.
    uint64_t expirations = 0;
    if (read(fd, &expirations, sizeof expirations) != sizeof expirations || expirations == 0) return G_SOURCE_CONTINUE;
    Control& timer = *static_cast<Control*>(owner);
    if (timer.timer.Period() > 0) RaiseEvent(timer.events[Event::kPeriodic]);
    return G_SOURCE_CONTINUE;
}

bool CreateControl(Window&, Control& control) {
    const UnitDescription& unit = *control.unit;
    switch (unit.type) {
        case UnitType::kLabel: control.widget = CreateLabel(control); break;
        case UnitType::kEditBox: control.widget = CreateEditBox(control); break;
        case UnitType::kButton: control.widget = CreateButton(control); break;
        case UnitType::kTimer:
            if (!control.timerCalls.Open(control)) return false;
            control.timer.WritePeriod(PropertiesOf<TimerProperties>(unit).period);
            return true;
        case UnitType::kWindow: return false;  // a window is no control
    }
    gtk_widget_set_name(control.widget, UnitWidgetName(unit.identifier).text);
    gtk_widget_set_visible(control.widget, unit.visible);
    gtk_widget_set_sensitive(control.widget, !unit.disabled);
    return true;
}

void WriteLabelCaption(Control& label, const char* text) {
    label.caption.Assign(text);
    gtk_label_set_text(GTK_LABEL(label.widget), label.caption.c_str());
}

}  // namespace runtime::detail
