#include "shell/gtk/window_placement.h"

#include <gdk/x11/gdkx.h>

#include <algorithm>

#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {
namespace {

void centre_on_monitor(GtkWindow* window) {
  GtkNative* native = GTK_NATIVE(window);
  GdkSurface* surface = gtk_native_get_surface(native);
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface))
    return;
  GdkDisplay* display = gdk_surface_get_display(surface);
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) == 0)
    return;
  auto monitor = adopt(GDK_MONITOR(g_list_model_get_item(monitors, 0)));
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
                     centre_on_monitor(GTK_WINDOW(widget));
                   }),
                   nullptr);
}

}  // namespace zelto::shell::gtk
