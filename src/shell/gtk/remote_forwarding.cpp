#include "shell/gtk/remote_forwarding.h"

#include <gio/gio.h>

#include <memory>
#include <utility>

#include "shell/gtk/glib_ptr.h"
#include "shell/gtk/launch_arguments.h"

namespace zelto::shell::gtk {
namespace {

// Long enough for a busy main loop in the running instance, short of D-Bus's own 25 s.
constexpr int kHandOverTimeoutMs = 10000;

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;

// The tokens that let the running instance raise its window despite focus-stealing prevention:
// the launcher gave them to this process, not to the running one. GtkApplication reads both keys.
// Floating, like the URI list below: g_variant_new takes both.
GVariant* platform_data() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  const std::pair<const char*, const char*> tokens[] = {
      {"XDG_ACTIVATION_TOKEN", "activation-token"}, {"DESKTOP_STARTUP_ID", "desktop-startup-id"}};
  for (const auto& [variable, key] : tokens) {
    if (auto value = launch_environment_value(variable))
      g_variant_builder_add(&data, "{sv}", key, g_variant_new_string(value->c_str()));
  }
  return g_variant_builder_end(&data);
}

GVariant* uris_of(const std::vector<std::string>& arguments) {
  GVariantBuilder uris;
  g_variant_builder_init(&uris, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& argument : arguments) {
    // A mail link, what a second launch mostly carries, is a URI that no virtual file system
    // handles: every one gives it back as written. Passed on directly, it spares starting GIO's
    // file system layer, a good part of the time a hand-over takes.
    if (GCharPtr scheme(g_uri_parse_scheme(argument.c_str()));
        scheme && g_ascii_strcasecmp(scheme.get(), "mailto") == 0) {
      g_variant_builder_add(&uris, "s", argument.c_str());
      continue;
    }
    // Same reading of an argument as GApplication gives the first instance's own: a URI stays as
    // written, anything else is a path.
    auto file = adopt(g_file_new_for_commandline_arg(argument.c_str()));
    GCharPtr uri(g_file_get_uri(file.get()));
    g_variant_builder_add(&uris, "s", uri.get());
  }
  return g_variant_builder_end(&uris);
}

bool nobody_owns_the_name(const GErrorPtr& error) {
  return g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

Result<HandOver> hand_over_to_running_instance(std::string_view application_id,
                                               const std::vector<std::string>& arguments) {
  auto bus = adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus)
    return HandOver::no_session_bus;

  const std::string name(application_id);
  const std::string path = object_path_for(application_id);
  // The method is sent straight away rather than after asking whether the name has an owner:
  // one round trip, and no gap in which the owner could go away. NO_AUTO_START: the bus must
  // not start an instance for us; the error then says nobody owns the name.
  GVariant* parameters = arguments.empty()
                             ? g_variant_new("(@a{sv})", platform_data())
                             : g_variant_new("(@as@a{sv})", uris_of(arguments), platform_data());
  GErrorPtr error;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), name.c_str(), path.c_str(), "org.freedesktop.Application",
      arguments.empty() ? "Activate" : "Open", parameters, G_VARIANT_TYPE_UNIT,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kHandOverTimeoutMs, nullptr, GErrorOut(error)));
  if (reply)
    return HandOver::handed_over;
  if (nobody_owns_the_name(error))
    return HandOver::no_running_instance;
  return fail("the running instance did not take the launch: " + message_of(error));
}

}  // namespace zelto::shell::gtk
