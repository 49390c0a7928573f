#pragma once
// What the runtime asks of X for its top-level windows beyond GTK: a place
// on the screen, which GTK 4 leaves to the window manager.

#include <gtk/gtk.h>

namespace runtime::detail {

// Once the window has its X window, and before it is first shown: its
// client area of the given size centred on the screen, or at the given
// place. A window manager may still place it as it likes.
void PlaceOnRealize(GtkWindow* window, bool centred, int left, int top, int width, int height);

}  // namespace runtime::detail
