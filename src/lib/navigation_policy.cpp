#include "lib/navigation_policy.h"

#include <array>
#include <string_view>

#include "config/build_settings.h"

namespace zelto {
namespace {

constexpr std::array<std::string_view, 3> kPassthroughSchemes = {"blob", "data", "about"};

}  // namespace

bool decide_navigation(const shell::AppHandle& app, const url::Url& target) {
  for (std::string_view scheme : kPassthroughSchemes) {
    if (target.scheme() == scheme)
      return true;
  }
  if (target.scheme() == "file")
    return false;
  if (auto host = target.serialized_host(); host && *host == config::kServiceHost)
    return true;

  // The outcome of opening changes nothing: the navigation is cancelled either way.
  (void)app.opener().open_with_default_handler(target.href());
  return false;
}

}  // namespace zelto
