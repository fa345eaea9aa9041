#include "shell/gtk/shell_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zelto::shell::gtk {
namespace {

// Where to look, in order: beside the executable, as the build tree has it, then the installed
// layout. Both names come from the build (src/shell/gtk/CMakeLists.txt).
std::vector<std::filesystem::path> candidates() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return {};
  const auto folder = executable.parent_path();
  return {folder / ZELTO_SHELL_MODULE_FILE,
          (folder / ZELTO_SHELL_MODULE_INSTALL_DIR / ZELTO_SHELL_MODULE_FILE).lexically_normal()};
}

}  // namespace

void ShellModule::Unload::operator()(void* handle) const {
  dlclose(handle);
}

Result<ShellModule> ShellModule::load() {
  std::string tried;
  for (const auto& path : candidates()) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      tried += (tried.empty() ? "" : ", ") + path.string();
      continue;
    }
    // Global, as if the executable linked it: GTK looks up some of its own types by name in the
    // program's symbols.
    std::unique_ptr<void, Unload> handle(dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL));
    if (!handle)
      return fail("cannot load the window shell: " + std::string(dlerror()));
    void* entry = dlsym(handle.get(), kStartFirstInstanceSymbol);
    if (entry == nullptr)
      return fail("cannot load the window shell: " + std::string(dlerror()));
    return ShellModule(std::move(handle), reinterpret_cast<StartFirstInstance*>(entry));
  }
  return fail("cannot find the window shell (looked for " + tried + ")");
}

}  // namespace zelto::shell::gtk
