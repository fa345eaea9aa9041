/*
 * Waits until the window is realized, then wraps the icon's RGBA bytes in a texture and sets it on
 * the window's surface. The signal carries just a pointer to the image, so the pixels are read at
 * that moment, not at connection.
 */
#include "shell/gtk/window_icon.h"

#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {
namespace {

void set_icon_list(GtkWindow* window, const RgbaImage& icon) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  // Four bytes a pixel: a 48 by 48 icon must hold 9216. An image of another length is skipped,
  // since the texture would read by these dimensions.
  const auto size =
      static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4;
  if (!GDK_IS_TOPLEVEL(surface) || icon.width <= 0 || icon.height <= 0 ||
      icon.pixels.size() != size)
    return;
  GBytes* pixels = g_bytes_new(icon.pixels.data(), icon.pixels.size());
  GObjectPtr<GdkTexture> texture = adopt(gdk_memory_texture_new(
      icon.width, icon.height, GDK_MEMORY_R8G8B8A8, pixels, static_cast<gsize>(icon.width) * 4));
  g_bytes_unref(pixels);
  GList list{.data = texture.get(), .next = nullptr, .prev = nullptr};
  gdk_toplevel_set_icon_list(GDK_TOPLEVEL(surface), &list);
}

}  // namespace

void use_window_icon(GtkWindow* window, const RgbaImage& icon) {
  // After GTK's own handler, which sets the icons of the named icon when it realizes the window.
  g_signal_connect_after(window, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer data) {
                           set_icon_list(GTK_WINDOW(widget), *static_cast<const RgbaImage*>(data));
                         }),
                         const_cast<RgbaImage*>(&icon));
}

}  // namespace zelto::shell::gtk
