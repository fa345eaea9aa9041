#include "shell/gtk/remote_forwarding.h"

#include <gio/gio.h>

#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/launch_arguments.h"

namespace zelto::shell::gtk {
namespace {

constexpr int kForwardTimeoutMs = 10000;

GObjectPtr<GDBusConnection> session_bus() {
  return adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

}  // namespace

bool running_instance_exists(std::string_view application_id) {
  auto bus = session_bus();
  if (!bus)
    return false;
  const std::string name(application_id);
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, kForwardTimeoutMs, nullptr, nullptr);
  if (reply == nullptr)
    return false;
  gboolean has_owner = FALSE;
  g_variant_get(reply, "(b)", &has_owner);
  g_variant_unref(reply);
  return has_owner != FALSE;
}

Result<> forward_to_running_instance(std::string_view application_id,
                                     const std::vector<std::string>& arguments) {
  auto bus = session_bus();
  if (!bus)
    return fail("no session bus");
  const std::string name(application_id);
  const std::string path = object_path_for(application_id);

  GVariantBuilder platform_data;
  g_variant_builder_init(&platform_data, G_VARIANT_TYPE("a{sv}"));
  if (const char* token = g_getenv("XDG_ACTIVATION_TOKEN")) {
    g_variant_builder_add(&platform_data, "{sv}", "activation-token", g_variant_new_string(token));
  }

  GVariant* parameters = nullptr;
  const char* method = nullptr;
  if (arguments.empty()) {
    method = "Activate";
    parameters = g_variant_new("(a{sv})", &platform_data);
  } else {
    method = "Open";
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    for (const std::string& argument : arguments) {
      // Same reading of an argument as a launch of the first instance: a URI stays as written,
      // anything else is a path.
      auto file = adopt(g_file_new_for_commandline_arg(argument.c_str()));
      GCharPtr uri(g_file_get_uri(file.get()));
      g_variant_builder_add(&uris, "s", uri.get());
    }
    parameters = g_variant_new("(ass@a{sv})", &uris, "", g_variant_builder_end(&platform_data));
  }

  GErrorPtr error;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), name.c_str(), path.c_str(), "org.freedesktop.Application", method, parameters,
      nullptr, G_DBUS_CALL_FLAGS_NONE, kForwardTimeoutMs, nullptr, GErrorOut(error));
  if (reply == nullptr)
    return fail(message_of(error));
  g_variant_unref(reply);
  return {};
}

}  // namespace zelto::shell::gtk
