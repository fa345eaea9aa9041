// The tokens that let the running instance raise its window despite focus-stealing prevention.
// The launcher gave them to this process, not to the running one, so they travel with the launch.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelto::launch {

// The platform data for the launch's tokens, taken from XDG_ACTIVATION_TOKEN and
// DESKTOP_STARTUP_ID (null when unset). GTK 4.8 on Wayland takes the activation token from
// "desktop-startup-id" only; GLib's launchers set both variables to the same token, and a launcher
// that sets only XDG_ACTIVATION_TOKEN (sway's exec, for one) is treated as if it had done the same.
// A token that is not UTF-8 cannot be a real one, and the bus would refuse the whole call: it is
// left out.
std::vector<std::pair<std::string, std::string>> activation_platform_data(
    const char* activation_token, const char* startup_id);

}  // namespace zelto::launch
