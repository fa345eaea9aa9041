// A window hosting one web view, as the application sees it.
#pragma once

#include <string>

#include "shell/result.h"

namespace zelto::shell {

class WebWindow {
 public:
  virtual ~WebWindow() = default;

  virtual const std::string& label() const = 0;

  // Runs `script` in the main frame of the page shown, after this call has returned. No result
  // comes back. A script handed over before the window's first page has committed is held back
  // and run when that page commits; scripts run in the order handed over.
  virtual Result<> eval(std::string script) = 0;

  // Brings the window to the front and activates the application when the window is visible and
  // not minimized; a minimized or hidden window stays so.
  virtual Result<> set_focus() = 0;
};

}  // namespace zelto::shell
