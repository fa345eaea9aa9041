// A second launch hands its URLs (or a plain reopen) to the running instance over the session
// bus and ends. It needs libdbus-1 only: no GLib, no display, no web engine.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace zelto::launch {

enum class HandOver {
  // The running instance took the arguments: this process has nothing left to do.
  handed_over,
  // No instance owns the id on the session bus: start as the first.
  no_running_instance,
  // The session bus cannot be reached: no other instance can be found, nor can any find this one.
  no_session_bus,
};

// Long enough for a busy main loop in the running instance, short of D-Bus's own 25 s.
inline constexpr std::chrono::milliseconds kHandOverTimeout{10000};

// Calls org.freedesktop.Application.Open with the arguments as URIs (Activate when there are none)
// on the instance that owns `application_id`, and waits up to `timeout` for its answer. An error
// means that an instance exists but did not take them: it refused, it did not answer in time, or
// the bus went away meanwhile.
shell::Result<HandOver> hand_over_to_running_instance(
    std::string_view application_id, const std::vector<std::string>& arguments,
    std::chrono::milliseconds timeout = kHandOverTimeout);

}  // namespace zelto::launch
