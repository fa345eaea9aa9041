// The application's compiled-in identity and settings.
#pragma once

#include "shell/app_context.h"

namespace zelto::config {

inline constexpr std::string_view kProductName = "Zelto";
inline constexpr std::string_view kVersion = "0.1.0";
inline constexpr std::string_view kPackageName = "zelto-desktop";

// Copies the literals into the record and parses the two that need it (the frontend URL and the
// version). Either parse failing is a defect of the build: the process ends with status 101.
shell::AppContext build_app_context(shell::AssetTable assets);

}  // namespace zelto::config
