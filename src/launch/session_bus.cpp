/*
 * Picks the session bus address from the environment, checking the fallback socket with stat, and
 * filters address lists as plain text without connecting to anything.
 */
#include "launch/session_bus.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

namespace zelto::launch {

std::string session_bus_address() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
    return address;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::string path = std::string(runtime) + "/bus";
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
      // Escaping keeps characters such as ";" or "," in the path from being read as address
      // syntax. If it runs out of memory, the result is an empty address.
      const std::unique_ptr<char, decltype(&dbus_free)> escaped(
          dbus_address_escape_value(path.c_str()), &dbus_free);
      if (escaped)
        return "unix:path=" + std::string(escaped.get());
    }
  }
  return "";
}

std::string without_autolaunch(std::string_view address) {
  // A value cannot hold a bare ";": entries split where the text does.
  std::string kept;
  while (!address.empty()) {
    const std::size_t semicolon = address.find(';');
    const std::string_view entry = address.substr(0, semicolon);
    address =
        semicolon == std::string_view::npos ? std::string_view{} : address.substr(semicolon + 1);
    // "autolaunch:;unix:path=/a" leaves "unix:path=/a"; a list of nothing but autolaunch entries
    // leaves an empty string.
    if (entry.empty() || entry.starts_with("autolaunch:"))
      continue;
    if (!kept.empty())
      kept += ';';
    kept += entry;
  }
  return kept;
}

}  // namespace zelto::launch
