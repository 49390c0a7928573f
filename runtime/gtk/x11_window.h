#pragma once
// What the runtime asks of X for its top-level windows beyond GTK: a place
// on the screen, which GTK 4 leaves to the window manager, and the
// program's icon.

#include <gtk/gtk.h>

namespace runtime::detail {

// Once the window has its X window, and before it is first shown: its
// client area of the given size centred on the screen, or at the given
// place. A window manager may still place it as it likes.
void PlaceOnRealize(GtkWindow* window, bool centred, int left, int top, int width, int height);

// Once the window has its X window: the program's icon, the image
// DEFAULT_ICON.png among its resources, as its _NET_WM_ICON. Set straight
// from the image: through GTK's icon theme it would cost a search of the
// system's icon folders, 20 ms of each start.
void GiveProgramIconOnRealize(GtkWindow* window);

}  // namespace runtime::detail
