#include "runtime/gtk/x11_window.h"

#include <gdk/x11/gdkx.h>

namespace runtime::detail {
namespace {

struct Placement {
    bool centred;
    int left, top, width, height;
};

void OnRealize(GtkWidget* widget, gpointer data) {
    const auto* place = static_cast<const Placement*>(data);
    GdkSurface* const surface = gtk_native_get_surface(GTK_NATIVE(widget));
    if (!GDK_IS_X11_SURFACE(surface)) return;
    Display* const display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    const Window xid = gdk_x11_surface_get_xid(surface);
    int x = place->left, y = place->top;
    if (place->centred) {
        // Of the screen the window is on, as Windows centres on its screen.
        const Screen* const screen = DefaultScreenOfDisplay(display);
        x = (WidthOfScreen(screen) - place->width) / 2;
        y = (HeightOfScreen(screen) - place->height) / 2;
    }
    // Asked for by the program, so a window manager may honour it too.
    if (XSizeHints* hints = XAllocSizeHints()) {
        long supplied = 0;
        XGetWMNormalHints(display, xid, hints, &supplied);
        hints->flags |= PPosition | USPosition;
        hints->x = x;
        hints->y = y;
        XSetWMNormalHints(display, xid, hints);
        XFree(hints);
    }
    XMoveWindow(display, xid, x, y);
}

void FreePlacement(gpointer data, GClosure*) { delete static_cast<Placement*>(data); }

}  // namespace

void PlaceOnRealize(GtkWindow* window, bool centred, int left, int top, int width, int height) {
    g_signal_connect_data(window, "realize", G_CALLBACK(OnRealize), new Placement{centred, left, top, width, height},
                          FreePlacement, G_CONNECT_AFTER);
}

}  // namespace runtime::detail
