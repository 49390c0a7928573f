// The one fatal error report: a modal box titled "错误" with the text and
// one button, then the end of the process with exit code 255 (-1) without
// the exit routine. While the box is up the program's other windows go on
// working, as under the system's message boxes; a second fatal error then
// ends the process at once.

#include <unistd.h>

#include "runtime/fatal_error_text.h"
#include "runtime/gtk/runtime_state.h"
#include "runtime/gtk/x11_window.h"

namespace runtime {
namespace {

constexpr int kFatalExitCode = 255;  // -1 as a process's status
constexpr char kOkCaption[] = "确定";

// Set while the box is up: nothing in the box's own life may report again.
constinit bool boxShown = false;

void Dismiss(GtkWidget*, gpointer done) { *static_cast<bool*>(done) = true; }

gboolean OnCloseRequest(GtkWindow*, gpointer done) {
    *static_cast<bool*>(done) = true;
    return TRUE;  // the loop below ends it
}

// The box: the text with a stop sign beside it, and the button, waited for
// in a loop of its own.
void ShowBox(const char* text) {
    GtkWidget* const box = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(box), kFatalErrorTitle);
    gtk_window_set_modal(GTK_WINDOW(box), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(box), FALSE);
    gtk_widget_add_css_class(box, "fatal-error");
    detail::GiveProgramIconOnRealize(GTK_WINDOW(box));

    GtkWidget* const column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    GtkWidget* const row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    GtkWidget* const icon = gtk_image_new_from_icon_name("dialog-error");
    gtk_image_set_pixel_size(GTK_IMAGE(icon), 32);
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    GtkWidget* const message = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_label_set_selectable(GTK_LABEL(message), TRUE);
    gtk_box_append(GTK_BOX(row), icon);
    gtk_box_append(GTK_BOX(row), message);
    GtkWidget* const ok = gtk_button_new_with_label(kOkCaption);
    gtk_widget_set_halign(ok, GTK_ALIGN_END);
    gtk_widget_set_size_request(ok, 75, 23);
    gtk_box_append(GTK_BOX(column), row);
    gtk_box_append(GTK_BOX(column), ok);
    for (const auto side : {&gtk_widget_set_margin_top, &gtk_widget_set_margin_bottom, &gtk_widget_set_margin_start,
                            &gtk_widget_set_margin_end})
        side(column, 12);
    gtk_window_set_child(GTK_WINDOW(box), column);

    bool done = false;
    g_signal_connect(ok, "clicked", G_CALLBACK(Dismiss), &done);
    g_signal_connect(box, "close-request", G_CALLBACK(OnCloseRequest), &done);
    gtk_window_set_default_widget(GTK_WINDOW(box), ok);
    gtk_window_present(GTK_WINDOW(box));
    gtk_widget_grab_focus(ok);
    while (!done) g_main_context_iteration(nullptr, TRUE);
    gtk_window_destroy(GTK_WINDOW(box));
}

}  // namespace

void FatalRuntimeError(const char* message, int32_t code) {
    if (boxShown) _exit(kFatalExitCode);
    boxShown = true;
    FixedText<kFatalErrorTextCapacity> text;
    ComposeFatalErrorText(text, message, code);
    if (gdk_display_get_default() != nullptr) ShowBox(text.c_str());
    detail::Runtime().exitRoutine = nullptr;
    EndProgram();
    _exit(kFatalExitCode);
}

}  // namespace runtime
