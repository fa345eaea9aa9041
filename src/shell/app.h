// Assembling the application on the shell and running its event loop.
#pragma once

#include <memory>
#include <optional>

#include "shell/app_context.h"
#include "shell/app_handle.h"
#include "shell/events.h"
#include "shell/managed_state.h"
#include "shell/opener.h"
#include "shell/result.h"
#include "shell/unique_function.h"

namespace zelto::shell {

// Runs once, on the main thread, when the shell reports ready; an error is fatal.
using SetupRoutine = UniqueFunction<Result<>(AppHandle&)>;
// Receives every event of the loop, on the main thread.
using RunEventHandler = UniqueFunction<void(AppHandle&, RunEvent&)>;

// Application settings the shell starts from.
struct AppSettings {
  bool default_menu = true;  // the standard menu bar, built from the identity
};

class App {
 public:
  virtual ~App() = default;
  virtual AppHandle handle() = 0;
  // Runs the event loop on the main thread and ends the process from inside it, with the loop's
  // status, or 101 on a fatal error.
  [[noreturn]] virtual void run(RunEventHandler handler) = 0;
};

class Builder {
 public:
  static Builder default_settings() { return Builder{}; }

  Builder& plugin(OpenerModule opener) {
    m_opener = opener;
    return *this;
  }

  template <class T>
  Builder& manage(std::unique_ptr<T> state) {
    m_state.manage(std::move(state));
    return *this;
  }

  Builder& setup(SetupRoutine routine) {
    m_setup = std::move(routine);
    return *this;
  }

  // Builds the application on this platform's shell: installs the default menu, initializes the
  // modules. Defined by the platform shell.
  Result<std::unique_ptr<App>> build(AppContext context) &&;

  const AppSettings& settings() const { return m_settings; }
  const std::optional<OpenerModule>& opener() const { return m_opener; }
  ManagedState take_state() { return std::move(m_state); }
  SetupRoutine take_setup() { return std::move(m_setup); }

 private:
  Builder() = default;

  AppSettings m_settings;
  std::optional<OpenerModule> m_opener;
  ManagedState m_state;
  SetupRoutine m_setup;
};

}  // namespace zelto::shell
