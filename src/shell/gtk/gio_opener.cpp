#include "shell/gtk/gio_opener.h"

#include <gio/gio.h>

#include <string>
#include <system_error>

#include "shell/gtk/glib_ptr.h"

namespace zelto::shell::gtk {
namespace {

constexpr int kRevealTimeoutMs = 3000;

}  // namespace

Result<> GioOpener::open_with_default_handler(std::string_view url) {
  const std::string text(url);
  auto context = adopt(g_app_launch_context_new());
  for (const auto& variable : m_handed_down) {
    if (variable.value) {
      g_app_launch_context_setenv(context.get(), variable.name.c_str(), variable.value->c_str());
    } else {
      g_app_launch_context_unsetenv(context.get(), variable.name.c_str());
    }
  }
  GErrorPtr error;
  if (!g_app_info_launch_default_for_uri(text.c_str(), context.get(), GErrorOut(error))) {
    return fail(message_of(error));
  }
  return {};
}

Result<> GioOpener::reveal_in_file_manager(const std::filesystem::path& path) {
  std::error_code resolve_error;
  // Makes the path absolute, as g_filename_to_uri requires, and fails when the file does not
  // exist.
  const auto canonical = std::filesystem::canonical(path, resolve_error);
  if (resolve_error)
    return fail(path.string() + ": " + resolve_error.message());

  GErrorPtr error;
  auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, GErrorOut(error)));
  if (!bus)
    return fail(message_of(error));

  GCharPtr uri(g_filename_to_uri(canonical.c_str(), nullptr, GErrorOut(error)));
  if (!uri)
    return fail(message_of(error));

  const gchar* uris[] = {uri.get(), nullptr};
  // With no callback the reply is dropped, so success means only that the call was queued. "^as"
  // copies the strings, so `uri` may be freed on return.
  g_dbus_connection_call(bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                         kRevealTimeoutMs, nullptr, nullptr, nullptr);
  return {};
}

}  // namespace zelto::shell::gtk
