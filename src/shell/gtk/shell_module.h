// The GTK and WebKit half of the shell is a loadable module of its own. The zelto executable links
// nothing but the C and C++ runtimes and libdbus-1 besides the application: a second launch hands
// its links to the running instance over the session bus and ends without the ~40 ms that loading
// the web engine's and the toolkit's libraries costs, or the ~5 ms of GLib's, and never opens the
// display.
// Only the process that becomes the first instance loads the module (launcher.cpp) and builds the
// application with it.
#pragma once

#include <memory>

#include "shell/app.h"
#include "shell/app_context.h"
#include "shell/result.h"

namespace zelto::shell::gtk {

// The module's one entry: opens the display and builds the application on GTK and WebKit.
using StartFirstInstance = Result<std::unique_ptr<App>>(Builder&& builder, AppContext context);

inline constexpr char kStartFirstInstanceSymbol[] = "zelto_shell_gtk_start_first_instance";

// A loaded module, kept loaded while this object lives.
class ShellModule {
 public:
  // Finds the module beside the executable (the build tree) or where the package installs it,
  // relative to the executable, and loads it with its libraries.
  static Result<ShellModule> load();

  StartFirstInstance& start_first_instance() const { return *m_start; }

 private:
  struct Unload {
    void operator()(void* handle) const;
  };

  ShellModule(std::unique_ptr<void, Unload> handle, StartFirstInstance* start)
      : m_handle(std::move(handle)), m_start(start) {}

  std::unique_ptr<void, Unload> m_handle;
  StartFirstInstance* m_start;
};

}  // namespace zelto::shell::gtk

// Defined by the module (gtk_app.cpp), looked up by name (kStartFirstInstanceSymbol); declared
// here so that the definition has to match the type the launcher calls it by.
extern "C" zelto::shell::gtk::StartFirstInstance zelto_shell_gtk_start_first_instance;
