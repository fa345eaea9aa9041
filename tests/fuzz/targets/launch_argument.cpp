// What a launch hands over: its arguments as URIs, its activation tokens as platform data, and the
// message that carries both on the bus. GIO is the reference for the URIs, as a first instance
// makes them with it, and libdbus-1 reads the message back from its wire form.
// Input, cut at NUL (argv and the environment hold no NUL): the working folder,
// XDG_ACTIVATION_TOKEN, DESKTOP_STARTUP_ID, then the arguments.
#include <dbus/dbus.h>
#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/build_settings.h"
#include "launch/activation_tokens.h"
#include "launch/application_message.h"
#include "launch/launch_uris.h"
#include "property.h"
#include "url/url.h"
#include "url/utf8.h"

namespace {

using zelto::fuzz::require;
namespace launch = zelto::launch;
namespace url = zelto::url;
using Pairs = std::vector<std::pair<std::string, std::string>>;

std::string as_gio_makes_it(const std::string& argument, const std::string& folder) {
  const std::unique_ptr<GFile, decltype(&g_object_unref)> file(
      g_file_new_for_commandline_arg_and_cwd(argument.c_str(), folder.c_str()), &g_object_unref);
  const std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), &g_free);
  return uri.get();
}

std::string uri_scheme(const std::string& argument) {
  const std::unique_ptr<char, decltype(&g_free)> scheme(g_uri_parse_scheme(argument.c_str()),
                                                        &g_free);
  return scheme ? scheme.get() : "";
}

void check_uri(const std::string& argument, const std::string& folder, const std::string& uri) {
  const std::string what = argument + " in " + folder;
  require(uri.find('\0') == std::string::npos && dbus_validate_utf8(uri.c_str(), nullptr),
          "the bus takes the URI as text", what);
  const std::string scheme = argument.starts_with('/') ? "" : uri_scheme(argument);
  if (scheme.empty()) {
    require(uri == as_gio_makes_it(argument, folder), "a path becomes the URI GIO makes of it",
            what + " -> " + uri);
    const auto parsed = url::parse(uri);
    require(parsed && parsed->href() == uri && parsed->scheme() == "file",
            "a path's URI is a file URL as written", uri);
    return;
  }
  require(uri == url::utf8_decode_without_bom(argument), "a URI is passed on read as UTF-8", what);
  // GIO reads file: URIs into paths and back; the application only acts on the others.
  if (g_ascii_strcasecmp(scheme.c_str(), "file") != 0 && url::is_well_formed_utf8(argument))
    require(uri == as_gio_makes_it(argument, folder), "a URI is passed on as GIO passes it", what);
}

std::vector<std::string> read_strings(DBusMessageIter& array) {
  std::vector<std::string> strings;
  DBusMessageIter item;
  dbus_message_iter_recurse(&array, &item);
  while (dbus_message_iter_get_arg_type(&item) == DBUS_TYPE_STRING) {
    const char* text = nullptr;
    dbus_message_iter_get_basic(&item, &text);
    strings.emplace_back(text);
    dbus_message_iter_next(&item);
  }
  return strings;
}

Pairs read_string_dictionary(DBusMessageIter& array) {
  Pairs entries;
  DBusMessageIter entry;
  dbus_message_iter_recurse(&array, &entry);
  while (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter field;
    dbus_message_iter_recurse(&entry, &field);
    const char* key = nullptr;
    dbus_message_iter_get_basic(&field, &key);
    dbus_message_iter_next(&field);
    DBusMessageIter variant;
    dbus_message_iter_recurse(&field, &variant);
    require(dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING,
            "platform data values are strings");
    const char* value = nullptr;
    dbus_message_iter_get_basic(&variant, &value);
    entries.emplace_back(key, value);
    dbus_message_iter_next(&entry);
  }
  return entries;
}

// The message as the running instance's bus library gets it: written out and read in again.
void check_message(const launch::ApplicationCall& call, DBusMessage* message) {
  // The connection numbers a message when it sends it; the wire format wants a number.
  dbus_message_set_serial(message, 1);
  char* wire = nullptr;
  int length = 0;
  require(dbus_message_marshal(message, &wire, &length), "the message can be written out");
  const std::unique_ptr<char, decltype(&dbus_free)> owned_wire(wire, &dbus_free);
  DBusError error;
  dbus_error_init(&error);
  const std::unique_ptr<DBusMessage, launch::UnrefMessage> received(
      dbus_message_demarshal(wire, length, &error));
  const std::string problem = error.message ? error.message : "";
  dbus_error_free(&error);
  require(received != nullptr, "the message reads back", problem);

  const bool open = !call.uris.empty();
  require(dbus_message_get_member(received.get()) == std::string(open ? "Open" : "Activate") &&
              dbus_message_get_signature(received.get()) == std::string(open ? "asa{sv}" : "a{sv}"),
          "Open with URIs, Activate without");
  DBusMessageIter arguments;
  require(dbus_message_iter_init(received.get(), &arguments), "the message has arguments");
  if (open) {
    require(read_strings(arguments) == call.uris, "the URIs arrive as sent");
    dbus_message_iter_next(&arguments);
  }
  require(read_string_dictionary(arguments) == call.platform_data, "the platform data arrives");
}

const char* nullable(const std::vector<std::string_view>& parts, std::size_t index,
                     std::vector<std::string>& storage) {
  // An empty field stands for an unset variable.
  if (index >= parts.size() || parts[index].empty())
    return nullptr;
  return storage.emplace_back(parts[index]).c_str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // GIO's reading of URIs without the extra schemes a desktop's virtual file system adds.
  setenv("GIO_USE_VFS", "local", 1);
  // Every field cut at NUL, as none can hold one; eight arguments are plenty.
  const auto parts = zelto::fuzz::fields(zelto::fuzz::as_text(data, size), '\0', 3 + 8 + 1);
  // getcwd() gives an absolute path.
  std::string folder = "/";
  folder += parts[0];

  std::vector<std::string> token_storage;
  token_storage.reserve(2);
  const char* activation_token = nullable(parts, 1, token_storage);
  const char* startup_id = nullable(parts, 2, token_storage);

  launch::ApplicationCall call{
      .application_id = zelto::config::kIdentifier,
      .platform_data = launch::activation_platform_data(activation_token, startup_id)};
  for (std::size_t i = 3; i < std::min<std::size_t>(parts.size(), 3 + 8); ++i) {
    const std::string argument(parts[i]);
    call.uris.push_back(launch::uri_for_launch_argument(argument, folder));
    check_uri(argument, folder, call.uris.back());
  }

  for (const char* token : {activation_token, startup_id}) {
    if (token == nullptr)
      continue;
    const bool sent = std::ranges::any_of(call.platform_data,
                                          [&](const auto& entry) { return entry.second == token; });
    require(sent == url::is_well_formed_utf8(token), "a token is sent exactly when it is UTF-8",
            token);
  }

  auto message = launch::application_message(call);
  require(message.has_value(), "whatever a launch is given, the bus takes its call",
          message ? "" : message.error());
  check_message(call, message->get());
  return 0;
}
