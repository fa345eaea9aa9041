/*
 * Decides whether OpenGL would be rendered in software and builds the GDK debug flags that turn it
 * off. probe_graphics alone reads the environment and the device files; gl_is_software and
 * gdk_debug_without_gl work purely on what they are passed, so their results depend on nothing
 * else. The new flags are returned, not set.
 */
#include "shell/gtk/gl_probe.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zelto::shell::gtk {
namespace {

std::optional<std::string> environment_value(const char* name) {
  // Mesa's own switches, read the way Mesa reads them; the application has no variables of its own.
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

std::string lower(std::string text) {
  // tolower is undefined for negative values, so bytes above 127 must arrive as unsigned char.
  std::ranges::transform(text, text.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Mesa's reading of a boolean switch: only a yes is true; anything else leaves its default, off.
bool mesa_true(const std::string& value) {
  const std::string word = lower(value);
  return word == "1" || word == "y" || word == "yes" || word == "t" || word == "true";
}

bool has_render_node() {
  std::error_code error;
  // A missing or unreadable /dev/dri sets `error`, which ends the loop and counts as no render
  // node.
  for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("renderD"))
      return true;
  }
  return false;
}

}  // namespace

GraphicsFacts probe_graphics() {
  std::error_code error;
  return GraphicsFacts{.render_node = has_render_node(),
                       .nvidia_device = std::filesystem::exists("/dev/nvidia0", error),
                       .libgl_always_software = environment_value("LIBGL_ALWAYS_SOFTWARE"),
                       .gallium_driver = environment_value("GALLIUM_DRIVER")};
}

bool gl_is_software(const GraphicsFacts& facts) {
  if (facts.libgl_always_software && mesa_true(*facts.libgl_always_software))
    return true;
  // Another driver name decides nothing by itself; the devices below still do.
  if (facts.gallium_driver) {
    const std::string driver = lower(*facts.gallium_driver);
    if (driver == "llvmpipe" || driver == "softpipe" || driver == "swr")
      return true;
  }
  // Either device is enough to count as hardware, so an NVIDIA card without a render node does
  // too.
  return !facts.render_node && !facts.nvidia_device;
}

std::string gdk_debug_without_gl(std::optional<std::string_view> current) {
  static constexpr std::string_view kGlDisable = "gl-disable";
  // GLib splits debug flags at any of these; the comparison is GLib's too, case-insensitive.
  static constexpr std::string_view kSeparators = ":;, \t";
  const std::string_view flags = current.value_or("");
  // `<=` lets an empty string or a trailing separator yield one last empty word. It still ends:
  // for "opengl", size 6, `end` is 6 and `start` becomes 7.
  for (std::size_t start = 0; start <= flags.size();) {
    std::size_t end = flags.find_first_of(kSeparators, start);
    if (end == std::string_view::npos)
      end = flags.size();
    if (lower(std::string(flags.substr(start, end - start))) == kGlDisable)
      return std::string(flags);
    start = end + 1;
  }
  // Flags that are empty or only separators are replaced, while "opengl" becomes
  // "opengl,gl-disable".
  if (flags.find_first_not_of(kSeparators) == std::string_view::npos)
    return std::string(kGlDisable);
  return std::string(flags) + "," + std::string(kGlDisable);
}

}  // namespace zelto::shell::gtk
