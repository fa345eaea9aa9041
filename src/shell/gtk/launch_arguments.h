// What the process was launched with: on this platform, how the system hands the application the
// URLs to open ("Exec=zelto %u") and the launcher's activation tokens.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::shell::gtk {

// argv as the kernel holds it, program name first.
std::vector<std::string> launch_arguments();

// A variable of the environment the process was started with, as the kernel holds it. GTK's
// start-up code, which runs before main because the binary links GTK, takes the launcher's
// DESKTOP_STARTUP_ID out of the live environment; a launch that hands over must still pass it on.
std::optional<std::string> launch_environment_value(std::string_view name);

// A D-Bus object path for an application id: "/" + id with "." as "/" and "-" as "_".
std::string object_path_for(std::string_view application_id);

}  // namespace zelto::shell::gtk
