// What the process was launched with: on this platform, how the system hands the application the
// URLs to open ("Exec=zelto %u").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto::launch {

// argv as the kernel holds it, program name first.
std::vector<std::string> launch_arguments();

// A D-Bus object path for an application id: "/" + id with "." as "/" and "-" as "_".
std::string object_path_for(std::string_view application_id);

}  // namespace zelto::launch
