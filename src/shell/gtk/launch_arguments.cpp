#include "shell/gtk/launch_arguments.h"

#include <fstream>
#include <iterator>

namespace zelto::shell::gtk {

std::vector<std::string> launch_arguments() {
  // The application's entry point takes no arguments of its own; the platform layer reads them
  // where the kernel keeps them.
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(cmdline)),
                        std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < all.size()) {
    const auto end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return arguments;
}

std::string object_path_for(std::string_view application_id) {
  std::string path = "/";
  for (char c : application_id) {
    path += c == '.' ? '/' : c == '-' ? '_' : c;
  }
  return path;
}

}  // namespace zelto::shell::gtk
