// The pixels a window shows as its icon where the window system takes them from the application.
#pragma once

#include <gtk/gtk.h>

#include "shell/app_context.h"

namespace zelto::shell::gtk {

// Gives `window` the pixels of `icon` as its icon list once it has a surface. On X11 that is the
// window's _NET_WM_ICON, which window managers and task bars show; Wayland compositors take the
// icon from the desktop entry instead, named by the application id. `icon` must outlive `window`.
void use_window_icon(GtkWindow* window, const RgbaImage& icon);

}  // namespace zelto::shell::gtk
