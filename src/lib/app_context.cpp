/*
 * Gathers the compiled-in settings, the window icon and the caller's assets into the one
 * AppContext that describes the application to the shell. The version goes in twice, as text and
 * parsed, and the process ends if it does not parse.
 */
#include "lib/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/build_settings.h"
#include "icons/window_icon.h"
#include "lib/app_url.h"
#include "lib/semantic_version.h"

namespace zelto {
namespace {

// The page may ask nothing of the native side: no capability, an empty table.
shell::PermissionTable page_permissions() {
  return shell::PermissionTable{};
}

// Either returns a parsed version or does not return at all: a bad one is reported on stderr and
// the process exits with status 101, so the caller needs no error path.
shell::SemanticVersion compiled_in_version() {
  auto version = parse_semantic_version(config::kVersion);
  if (!version) {
    std::fprintf(stderr, "version of Zelto: not a semantic version: %s\n",
                 std::string(config::kVersion).c_str());
    std::exit(101);
  }
  return *version;
}

}  // namespace

shell::AppContext build_app_context(shell::AssetTable assets) {
  // Held in a local so that begin() and end() below come from the same object.
  const auto icon = icons::window_icon_rgba();
  return shell::AppContext{
      .product_name = std::string(config::kProductName),
      .version = std::string(config::kVersion),
      .semantic_version = compiled_in_version(),
      .identifier = std::string(config::kIdentifier),
      .package_name = std::string(config::kPackageName),
      .authors = "",
      .description = "",
      .frontend_url = service_address(),
      .asset_table = std::move(assets),
      .declared_windows = {},
      .page_settings = shell::PageSettings{},
      .permissions = page_permissions(),
      .icon_paths = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                     "icons/icon.icns", "icons/icon.ico"},
      .window_icon = shell::RgbaImage{.width = icons::kWindowIconSize,
                                      .height = icons::kWindowIconSize,
                                      .pixels = {icon.begin(), icon.end()}},
  };
}

}  // namespace zelto
