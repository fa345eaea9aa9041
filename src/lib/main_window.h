// The application's single window, "main", whose whole content is the service's web application.
#pragma once

#include <string_view>

#include "shell/app_handle.h"
#include "shell/result.h"

namespace zelto {

inline constexpr std::string_view kMainWindowLabel = "main";

// Runs once, when the shell reports ready: takes the parked mail link, builds the window's address
// from it, installs the navigation, new-window and download hooks and builds the window "main".
shell::Result<> setup_main_window(shell::AppHandle& app);

}  // namespace zelto
