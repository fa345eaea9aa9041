// Placing a new window in the middle of the screen. GTK 4 leaves placement to the windowing
// system: a Wayland compositor always places windows itself, and so does an X11 window manager
// that says it does full placement (_NET_WM_FULL_PLACEMENT). Only on an X server without one does
// a window stay where the application puts it.
#pragma once

#include <gtk/gtk.h>

namespace zelto::shell::gtk {

// On X11 without a window manager that places windows, moves `window` to the centre of the
// primary monitor once it has a surface; elsewhere does nothing. Call before the window is first
// shown.
void centre_when_realized(GtkWindow* window);

}  // namespace zelto::shell::gtk
