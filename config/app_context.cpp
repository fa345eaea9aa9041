/*
 * Assembles the shell's AppContext from the compiled-in literals, the embedded icon pixels and the
 * asset table supplied by the caller. The frontend address and the version are parsed before the
 * record is built, so its initialiser can use both results without further checks. A failed parse
 * goes to build_defect, which ends the process, so the caller has no error value to handle.
 */
#include "config/app_context.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/build_settings.h"
#include "config/semantic_version.h"
#include "icons/window_icon.h"

namespace zelto::config {
namespace {

// Being noreturn is what lets build_app_context dereference its parse results right after each
// check, with no else branch. std::exit does not unwind the stack, so the callers' locals are not
// destroyed.
[[noreturn]] void build_defect(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::exit(101);
}

// The page may ask nothing of the native side: no capability, an empty table.
shell::PermissionTable page_permissions() {
  return shell::PermissionTable{};
}

}  // namespace

shell::AppContext build_app_context(shell::AssetTable assets) {
  const std::string frontend_text = "https://" + std::string(kServiceHost) + "/";
  auto frontend_url = url::parse(frontend_text);
  if (!frontend_url) {
    build_defect("адрес Zelto: " + std::string(url::name(frontend_url.error())));
  }
  auto version = parse_semantic_version(kVersion);
  if (!version)
    build_defect("version of Zelto: not a semantic version: " + std::string(kVersion));

  // A fixed span of 4096 bytes, which is 32 * 32 * 4, so the width and height given below agree
  // with the pixel range.
  const auto icon = icons::window_icon_rgba();
  return shell::AppContext{
      .product_name = std::string(kProductName),
      .version = std::string(kVersion),
      .semantic_version = *version,
      .identifier = std::string(kIdentifier),
      .package_name = std::string(kPackageName),
      .authors = "",
      .description = "",
      .frontend_url = std::move(*frontend_url),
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

}  // namespace zelto::config
