// Placing a new window in the middle of the screen. GTK 4 leaves placement to the windowing
// system: Wayland compositors place windows themselves, and on X11 only a window manager would.
#pragma once

#include <gtk/gtk.h>

namespace zelto::shell::gtk {

// On X11, moves `window` to the centre of its monitor once it has a surface; elsewhere does
// nothing. Call before the window is first shown.
void centre_when_realized(GtkWindow* window);

}  // namespace zelto::shell::gtk
