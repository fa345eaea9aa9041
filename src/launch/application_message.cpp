/*
 * Builds the D-Bus method call that hands a launch over to the running instance, without sending
 * it. application_message first checks the id, the URIs and the platform data, and only then lets
 * libdbus-1 build anything from them. The arguments are appended in the order of the method's
 * signature, through nested iterators that must be closed from the inside out. Both a refused
 * input and a failed allocation come back as a text in the unexpected value.
 */
#include "launch/application_message.h"

#include <optional>

namespace zelto::launch {
namespace {

constexpr const char* kInterface = "org.freedesktop.Application";

// For example, "org.example.My-App" becomes "/org/example/My_App".
std::string object_path_for(std::string_view application_id) {
  std::string path = "/";
  for (const char c : application_id)
    path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

// The validator takes a C string and would stop at an embedded NUL, passing the text before it and
// missing the rest, so NUL is ruled out first.
bool is_bus_text(const std::string& text) {
  return text.find('\0') == std::string::npos && dbus_validate_utf8(text.c_str(), nullptr);
}

// libdbus-1 checks the names and strings it is given by aborting the process, so whatever could
// trip a check is refused here first.
std::optional<std::string> unfit_for_the_bus(const ApplicationCall& call) {
  const std::string id(call.application_id);
  // The path needs its own check because a valid bus name can still give an invalid path: the
  // unique name ":1.5" would become "/:1/5", and a colon is not allowed there.
  if (id.find('\0') != std::string::npos || !dbus_validate_bus_name(id.c_str(), nullptr) ||
      !dbus_validate_path(object_path_for(id).c_str(), nullptr))
    return "\"" + id + "\" cannot be an application id on the bus";
  for (const std::string& uri : call.uris) {
    if (!is_bus_text(uri))
      return "a URI is not UTF-8 text";
  }
  for (const auto& [key, value] : call.platform_data) {
    if (!is_bus_text(key) || !is_bus_text(value))
      return "platform data is not UTF-8 text";
  }
  return std::nullopt;
}

// For string types libdbus-1 wants the address of the char pointer, not the pointer itself. It
// copies the text into the message, so the string need not outlive the call.
bool append_string(DBusMessageIter& to, const std::string& text) {
  const char* value = text.c_str();
  return dbus_message_iter_append_basic(&to, DBUS_TYPE_STRING, &value);
}

// as. After a failure the message is of no use any more: the caller drops it.
bool append_uris(DBusMessageIter& arguments, const std::vector<std::string>& uris) {
  DBusMessageIter list;
  if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING,
                                        &list))
    return false;
  for (const std::string& uri : uris) {
    if (!append_string(list, uri))
      return false;
  }
  return dbus_message_iter_close_container(&arguments, &list);
}

// a{sv}, each value a string.
bool append_platform_data(DBusMessageIter& arguments,
                          const std::vector<std::pair<std::string, std::string>>& entries) {
  DBusMessageIter dictionary;
  if (!dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &dictionary))
    return false;
  for (const auto& [key, value] : entries) {
    DBusMessageIter entry;
    DBusMessageIter variant;
    // A dictionary entry is opened with a null signature, while the variant must name the type it
    // holds. The chain relies on short-circuiting: each step runs only if the one before it
    // succeeded, and the variant closes before its entry.
    if (!dbus_message_iter_open_container(&dictionary, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) ||
        !append_string(entry, key) ||
        !dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING,
                                          &variant) ||
        !append_string(variant, value) || !dbus_message_iter_close_container(&entry, &variant) ||
        !dbus_message_iter_close_container(&dictionary, &entry))
      return false;
  }
  return dbus_message_iter_close_container(&arguments, &dictionary);
}

}  // namespace

std::expected<Message, std::string> application_message(const ApplicationCall& call) {
  if (auto problem = unfit_for_the_bus(call))
    return std::unexpected(std::move(*problem));
  // A string_view need not end in NUL, so the id is copied to get a C string for libdbus-1.
  const std::string id(call.application_id);
  Message message(dbus_message_new_method_call(id.c_str(), object_path_for(id).c_str(), kInterface,
                                               call.uris.empty() ? "Activate" : "Open"));
  if (!message)
    return std::unexpected("out of memory");
  // Starting an instance that is not running is this launch's own job.
  dbus_message_set_auto_start(message.get(), FALSE);
  DBusMessageIter arguments;
  dbus_message_iter_init_append(message.get(), &arguments);
  // Activate takes only the platform data, so without URIs the array is left out altogether, not
  // sent empty. The test must match the one that chose the method name.
  if (!call.uris.empty() && !append_uris(arguments, call.uris))
    return std::unexpected("out of memory");
  // Appended even when there are no entries, as both methods expect the dictionary; it is then an
  // empty array.
  if (!append_platform_data(arguments, call.platform_data))
    return std::unexpected("out of memory");
  return message;
}

}  // namespace zelto::launch
