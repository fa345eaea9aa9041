// The running application as the application's code sees it.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/managed_state.h"
#include "shell/opener.h"
#include "shell/result.h"
#include "shell/web_window.h"

namespace zelto::shell {

struct AppContext;
struct WindowDescription;

// A condition that leaves the application unusable. The shell catches it at the edge of the
// callback that raised it and ends the process with status 101 and its message.
class FatalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Implemented by each platform shell. Lives until the process ends.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual std::shared_ptr<WebWindow> get_window(std::string_view label) = 0;
  virtual Result<std::shared_ptr<WebWindow>> build_window(WindowDescription description) = 0;
  virtual Opener& opener() = 0;
  virtual ManagedState& managed_state() = 0;
  virtual const AppContext& context() const = 0;
};

// A cheap copyable handle to the running application.
class AppHandle {
 public:
  explicit AppHandle(Runtime& runtime) : m_runtime(&runtime) {}

  // The window with this label, or nullptr before it is built and after it is destroyed.
  std::shared_ptr<WebWindow> get_window(std::string_view label) const {
    return m_runtime->get_window(label);
  }

  Opener& opener() const { return m_runtime->opener(); }

  // The managed state of type T. Throws FatalError when none is registered.
  template <class T>
  T& state() const {
    T* found = m_runtime->managed_state().find<T>();
    if (found == nullptr) {
      throw FatalError(std::string("state not managed: ") + typeid(T).name());
    }
    return *found;
  }

  Runtime& runtime() const { return *m_runtime; }

 private:
  Runtime* m_runtime;  // not owned: the runtime outlives every handle
};

}  // namespace zelto::shell
