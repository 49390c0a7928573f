#include "runtime/gtk/x11_window.h"

#include <gdk/x11/gdkx.h>
#include <X11/Xatom.h>

#include <cstring>
#include <vector>

namespace runtime::detail {
namespace {

constexpr char kIconResource[] = "/DEFAULT_ICON.png";

// _NET_WM_ICON's form: width, height, then every pixel as ARGB in a long.
// Read once; empty when the program has no such image.
const std::vector<unsigned long>& ProgramIcon() {
    static std::vector<unsigned long> icon;
    static bool read = false;
    if (read) return icon;
    read = true;
    GBytes* const bytes = g_resources_lookup_data(kIconResource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) return icon;
    GdkTexture* const texture = gdk_texture_new_from_bytes(bytes, nullptr);
    g_bytes_unref(bytes);
    if (texture == nullptr) return icon;
    const int width = gdk_texture_get_width(texture), height = gdk_texture_get_height(texture);
    // Premultiplied ARGB in native order: the same as straight ARGB for the
    // opaque image the icon is.
    std::vector<guint32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    gdk_texture_download(texture, reinterpret_cast<guchar*>(pixels.data()), static_cast<gsize>(width) * 4);
    g_object_unref(texture);
    icon.reserve(pixels.size() + 2);
    icon.push_back(static_cast<unsigned long>(width));
    icon.push_back(static_cast<unsigned long>(height));
    for (const guint32 pixel : pixels) icon.push_back(pixel);
    return icon;
}

void SetIcon(GtkWidget* widget, gpointer) {
    GdkSurface* const surface = gtk_native_get_surface(GTK_NATIVE(widget));
    const std::vector<unsigned long>& icon = ProgramIcon();
    if (!GDK_IS_X11_SURFACE(surface) || icon.empty()) return;
    Display* const display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
    XChangeProperty(display, gdk_x11_surface_get_xid(surface), XInternAtom(display, "_NET_WM_ICON", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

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

void GiveProgramIconOnRealize(GtkWindow* window) {
    g_signal_connect_after(window, "realize", G_CALLBACK(SetIcon), nullptr);
}

void PlaceOnRealize(GtkWindow* window, bool centred, int left, int top, int width, int height) {
    g_signal_connect_data(window, "realize", G_CALLBACK(OnRealize), new Placement{centred, left, top, width, height},
                          FreePlacement, G_CONNECT_AFTER);
}

}  // namespace runtime::detail
