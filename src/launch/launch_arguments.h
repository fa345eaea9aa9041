// What the process was launched with: on this platform, how the system hands the application the
// URLs to open ("Exec=zelto %u").
#pragma once

#include <string>
#include <vector>

namespace zelto::launch {

// argv as the kernel holds it, program name first.
std::vector<std::string> launch_arguments();

}  // namespace zelto::launch
