// Where a launch looks for the session bus.
#pragma once

#include <string>
#include <string_view>

namespace zelto::launch {

// The session bus's address as the environment names it, else the per-user socket
// $XDG_RUNTIME_DIR/bus when that exists; empty when there is neither. Unlike libdbus-1's own
// lookup, never an address that would start a bus.
std::string session_bus_address();

// `address` without its autolaunch: entries. For those libdbus-1 starts a bus of its own, after
// asking the X server whether one runs: nothing a launch that may only hand over should do.
std::string without_autolaunch(std::string_view address);

}  // namespace zelto::launch
