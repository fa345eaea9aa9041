#include "shell/gtk/launch_arguments.h"

#include <fstream>
#include <iterator>

namespace zelto::shell::gtk {
namespace {

// The NUL-separated entries of a file under /proc/self.
std::vector<std::string> entries_of(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    entries.push_back(all.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return entries;
}

}  // namespace

std::vector<std::string> launch_arguments() {
  // The application's entry point takes no arguments of its own; the platform layer reads them
  // where the kernel keeps them.
  return entries_of("/proc/self/cmdline");
}

std::optional<std::string> launch_environment_value(std::string_view name) {
  for (const std::string& entry : entries_of("/proc/self/environ")) {
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::string object_path_for(std::string_view application_id) {
  std::string path = "/";
  for (char c : application_id) {
    path += c == '.' ? '/' : c == '-' ? '_' : c;
  }
  return path;
}

}  // namespace zelto::shell::gtk
