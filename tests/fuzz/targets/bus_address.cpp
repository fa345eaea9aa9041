// Where a launch looks for the session bus: the address from the environment without its
// autolaunch: entries, and the runtime folder's socket written as an address. libdbus-1's own
// address parser is the reference. Input, cut at the first NUL: a bus address, then a folder name
// for XDG_RUNTIME_DIR (neither can hold a NUL in the environment).
#include <dbus/dbus.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launch/session_bus.h"
#include "property.h"
#include "temporary_folder.h"

namespace {

using zelto::fuzz::require;
namespace launch = zelto::launch;

struct Entry {
  std::string method;
  std::vector<std::pair<std::string, std::string>> values;
  bool operator==(const Entry&) const = default;
};

// The entries as libdbus-1 reads the address, or nothing when it does not take it.
std::optional<std::vector<Entry>> parsed_by_libdbus(const std::string& address) {
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  DBusError error;
  dbus_error_init(&error);
  const bool parsed = dbus_parse_address(address.c_str(), &entries, &count, &error);
  dbus_error_free(&error);
  if (!parsed)
    return std::nullopt;
  std::vector<Entry> read;
  for (int i = 0; i < count; ++i) {
    Entry entry{.method = dbus_address_entry_get_method(entries[i])};
    // libdbus-1 has no way to list an entry's keys: those a launch can meet are asked for.
    for (const char* key : {"path", "abstract", "dir", "tmpdir", "runtime", "host", "port", "bind",
                            "family", "guid", "noncefile", "scope", "env", "argv0"}) {
      if (const char* value = dbus_address_entry_get_value(entries[i], key))
        entry.values.emplace_back(key, value);
    }
    read.push_back(std::move(entry));
  }
  dbus_address_entries_free(entries);
  return read;
}

void check_without_autolaunch(const std::string& address) {
  const std::string kept = launch::without_autolaunch(address);
  require(launch::without_autolaunch(kept) == kept, "leaving out autolaunch: is done in one go",
          address);
  require(!kept.starts_with(';') && !kept.ends_with(';') && !kept.contains(";;"),
          "no empty entry is kept", kept);
  require(!kept.starts_with("autolaunch:") && !kept.contains(";autolaunch:"),
          "no autolaunch: entry is kept", kept);

  const auto entries = parsed_by_libdbus(address);
  if (!entries)
    return;
  std::vector<Entry> others;
  for (const Entry& entry : *entries) {
    if (entry.method != "autolaunch")
      others.push_back(entry);
  }
  if (others.empty()) {
    require(kept.empty(), "an address of autolaunch: entries alone leaves nothing", address);
    return;
  }
  require(parsed_by_libdbus(kept) == others,
          "libdbus-1 reads what is kept as the address's other entries", address);
}

// Sets an environment variable for the scope of one check.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : m_name(name) {
    if (const char* before = std::getenv(name))
      m_before = before;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (m_before)
      setenv(m_name, m_before->c_str(), 1);
    else
      unsetenv(m_name);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* m_name;
  std::optional<std::string> m_before;
};

void check_runtime_folder_bus(std::string_view name, const std::string& address) {
  // One folder level, named by the input: a "/" or a name of dots would leave the temporary folder.
  std::string folder_name(name.substr(0, 200));
  std::ranges::replace(folder_name, '/', '_');
  std::ranges::replace(folder_name, '\0', '_');
  if (folder_name.empty() || folder_name == "." || folder_name == "..")
    folder_name += "_";
  const zelto::fuzz::TemporaryFolder temporary;
  require(!temporary.path().empty(), "a temporary folder can be made");
  const std::filesystem::path runtime = temporary.path() / folder_name;
  const std::filesystem::path socket = runtime / "bus";
  require(
      std::filesystem::create_directory(runtime) && mknod(socket.c_str(), S_IFSOCK | 0600, 0) == 0,
      "the runtime folder and its socket can be made", runtime.string());

  const ScopedVariable runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
  for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
    const ScopedVariable no_address("DBUS_SESSION_BUS_ADDRESS", unset);
    const std::string found = launch::session_bus_address();
    const auto entries = parsed_by_libdbus(found);
    require(entries && entries->size() == 1 && (*entries)[0].method == "unix" &&
                (*entries)[0].values ==
                    std::vector<std::pair<std::string, std::string>>{{"path", socket.string()}},
            "the runtime folder's socket is the address libdbus-1 reads as its path", found);
  }
  if (!address.empty()) {
    const ScopedVariable given("DBUS_SESSION_BUS_ADDRESS", address.c_str());
    require(launch::session_bus_address() == address, "an address given is used as it is", address);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = zelto::fuzz::fields(zelto::fuzz::as_text(data, size), '\0', 2);
  const std::string address(parts[0]);
  check_without_autolaunch(address);
  if (parts.size() == 2)
    check_runtime_folder_bus(parts[1], address);
  return 0;
}
