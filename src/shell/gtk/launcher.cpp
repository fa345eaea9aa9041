// The platform's Builder::build, in the executable: hands a second launch over to the running
// instance over the session bus (launch/remote_forwarding.h), and loads the GTK and WebKit module
// only to start the first instance (shell_module.h).
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launch/launch_arguments.h"
#include "launch/remote_forwarding.h"
#include "shell/app.h"
#include "shell/gtk/shell_module.h"
#include "shell/window_builder.h"

namespace zelto::shell {
namespace gtk {
namespace {

// Nothing is opened on behalf of a launch that handed over: it never has a page to ask.
class NoOpener final : public Opener {
 public:
  Result<> open_with_default_handler(std::string_view) override {
    return fail("a launch that handed over opens nothing");
  }
  Result<> reveal_in_file_manager(const std::filesystem::path&) override {
    return fail("a launch that handed over reveals nothing");
  }
};

// A launch whose URLs the running instance has taken already: there is nothing left to run.
class HandedOverApp final : public App, public Runtime {
 public:
  explicit HandedOverApp(AppContext context) : m_context(std::move(context)) {}

  AppHandle handle() override { return AppHandle(*this); }

  // Nothing was written that needs flushing and nothing needs tearing down: end at once.
  [[noreturn]] void run(RunEventHandler) override { std::_Exit(0); }

  std::shared_ptr<WebWindow> get_window(std::string_view) override { return nullptr; }
  Result<std::shared_ptr<WebWindow>> build_window(WindowDescription) override {
    return fail("no windows in a launch that handed over");
  }
  Opener& opener() override { return m_opener; }
  ManagedState& managed_state() override { return m_state; }
  const AppContext& context() const override { return m_context; }

 private:
  AppContext m_context;
  NoOpener m_opener;
  ManagedState m_state;
};

// The application built by the module, with the module kept loaded for as long as its code can
// run: the application is destroyed first (members go in reverse order).
class ModuleApp final : public App {
 public:
  ModuleApp(ShellModule module, std::unique_ptr<App> app)
      : m_module(std::move(module)), m_app(std::move(app)) {}

  AppHandle handle() override { return m_app->handle(); }
  [[noreturn]] void run(RunEventHandler handler) override {
    m_app->run(std::move(handler));
    std::abort();  // the module's run() ends the process itself
  }

 private:
  ShellModule m_module;
  std::unique_ptr<App> m_app;
};

}  // namespace
}  // namespace gtk

Result<std::unique_ptr<App>> Builder::build(AppContext context) && {
  std::vector<std::string> arguments = launch::launch_arguments();
  if (!arguments.empty())
    arguments.erase(arguments.begin());

  // Handed over before anything graphical starts, so that a second launch stays cheap: no display
  // connection, no web engine, not even GLib.
  auto handed = launch::hand_over_to_running_instance(context.identifier, arguments);
  if (!handed)
    return std::unexpected(handed.error());
  if (*handed == launch::HandOver::handed_over)
    return std::make_unique<gtk::HandedOverApp>(std::move(context));
  if (*handed == launch::HandOver::no_session_bus) {
    // WebKit's sandbox proxies the session bus that the environment names, and aborts the whole
    // application when it cannot set that proxy up (a socket folder that no longer exists). Without
    // the variable it runs with no bus, as the application does. Done here, before GTK, WebKit or
    // a GDBus worker thread could read the environment concurrently.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // GTK's accessibility names its objects after the application's path on the session bus; with
    // no bus there is no such path, and every window would log criticals for it. Assistive
    // technologies are reached through that bus too, so nothing is lost.
    setenv("GTK_A11Y", "none", 1);
  }

  auto module = gtk::ShellModule::load();
  if (!module)
    return std::unexpected(module.error());
  auto app = module->start_first_instance()(std::move(*this), std::move(context));
  if (!app)
    return std::unexpected(app.error());
  return std::make_unique<gtk::ModuleApp>(std::move(*module), std::move(*app));
}

}  // namespace zelto::shell
