// The least GTK 4 program with a window and a text box: one GtkEntry in a
// window of the clicker's content size, started and run as the clicker is
// (gtk_init, its own loop, no GtkApplication), drawn with the same cairo
// renderer and, as the clicker has it (runtime/gtk/runtime.cpp), without
// GL set up at all, each unless the environment says otherwise. Its
// start-up time, its memory and its idle wake-ups are what GTK costs any
// such program; the clicker is measured against them.
//
// Ends when its window is closed, or on SIGTERM as any program does.

#include <gtk/gtk.h>

static gboolean g_open = TRUE;

static void OnDestroy(GtkWidget* window, gpointer unused) {
    (void)window;
    (void)unused;
    g_open = FALSE;
}

int main(void) {
    // As the clicker does: cairo unless the environment asks for another,
    // and no GL, which GDK would otherwise load when it opens the display.
    g_setenv("GSK_RENDERER", "cairo", FALSE);
    g_setenv("GDK_DEBUG", "gl-disable", FALSE);
    gdk_set_allowed_backends("x11");
    gtk_init();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), "minimal window");
    gtk_window_set_default_size(GTK_WINDOW(window), 171, 131);  // the clicker's content area
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_child(GTK_WINDOW(window), gtk_entry_new());
    g_signal_connect(window, "destroy", G_CALLBACK(OnDestroy), NULL);
    gtk_window_present(GTK_WINDOW(window));
    while (g_open) g_main_context_iteration(NULL, TRUE);
    return 0;
}
