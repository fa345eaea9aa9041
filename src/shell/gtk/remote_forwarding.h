// A second launch hands its URLs (or a plain reopen) to the running instance over the session
// bus and ends. It needs only GIO: no display, no web engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace zelto::shell::gtk {

// Whether an instance with this id already owns its name on the session bus. False when there is
// no session bus.
bool running_instance_exists(std::string_view application_id);

// Sends org.freedesktop.Application.Open with the arguments as URIs, or Activate when there are
// none, to the running instance.
Result<> forward_to_running_instance(std::string_view application_id,
                                     const std::vector<std::string>& arguments);

}  // namespace zelto::shell::gtk
