#include "shell/gtk/window_placement.h"

#include <gdk/x11/gdkx.h>

#include <algorithm>

#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {
namespace {

// The monitor the user made the main one; the first in the display's list only when the X server
// names none. The list's order is the server's, which says nothing about which one is the main.
GObjectPtr<GdkMonitor> primary_monitor(GdkDisplay* display) {
  if (GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display))
    return retain(primary);
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0)
    return {};
  return adopt(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
}

void centre_on_primary_monitor(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  // Wayland: the compositor places every window.
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface))
    return;
  GdkDisplay* display = gdk_surface_get_display(surface);
  // A window manager that does full placement puts a new window where its user wants it (openbox,
  // by default, in the middle of the primary monitor) and would ignore this position anyway.
  if (gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display),
                                          "_NET_WM_FULL_PLACEMENT"))
    return;
  auto monitor = primary_monitor(display);
  if (!monitor)
    return;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor.get(), &area);

  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  const int scale = gdk_surface_get_scale_factor(surface);
  const int x = area.x + std::max(0, (area.width - width) / 2);
  const int y = area.y + std::max(0, (area.height - height) / 2);
  XMoveWindow(gdk_x11_display_get_xdisplay(display), gdk_x11_surface_get_xid(surface), x * scale,
              y * scale);
}

}  // namespace

void centre_when_realized(GtkWindow* window) {
  g_signal_connect(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     centre_on_primary_monitor(GTK_WINDOW(widget));
                   }),
                   nullptr);
}

}  // namespace zelto::shell::gtk
