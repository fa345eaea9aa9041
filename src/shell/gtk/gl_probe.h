// Whether GL in this session would be drawn by the CPU (Mesa's software rasterizer), found out
// before GTK or WebKit load a GL driver. Without a GPU, everything GTK and WebKit composite with GL
// is redrawn by the CPU at full size for every frame, where drawing without GL repaints only what
// changed: on such a machine the shell draws without GL (see Builder::build).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto::shell::gtk {

// What the decision looks at.
struct GraphicsFacts {
  // A DRM render node (/dev/dri/renderD*): a GPU that Mesa's hardware drivers can drive.
  bool render_node = false;
  // NVIDIA's own driver, which may run without a render node (/dev/nvidia0).
  bool nvidia_device = false;
  // Mesa's switches that force software rendering, as the environment sets them.
  std::optional<std::string> libgl_always_software;
  std::optional<std::string> gallium_driver;
};

// Reads the facts from this machine: a look at /dev and two environment variables.
GraphicsFacts probe_graphics();

// True when GL would be software: Mesa told to render in software, or no GPU device to drive.
bool gl_is_software(const GraphicsFacts& facts);

// GDK_DEBUG's value with GTK's own GL turned off ("gl-disable"), keeping the flags already set.
// GTK's X11 backend otherwise sets GL up while it opens the display, only to choose a visual; on
// the software rasterizer that costs about 60 ms of every start, for a GL that the cairo renderer
// never uses.
std::string gdk_debug_without_gl(std::optional<std::string_view> current);

}  // namespace zelto::shell::gtk
