// The page-to-native bridge: how the shell answers a request that a page sends.
#pragma once

#include <string>
#include <string_view>

#include "shell/permissions.h"

namespace zelto::shell {

inline constexpr std::string_view kModuleCommandPrefix = "plugin:";

// Where the request came from: a page whose scheme, host and port equal those of the
// application's frontend URL, or any other page.
enum class PageOrigin { application, foreign };

// A refusal carries the text the page receives as the rejection reason.
struct BridgeRefusal {
  std::string reason;
};

// Answers a request for `command`. No module offers commands to pages and the application defines
// none, so every request ends in a refusal; the table decides which one.
BridgeRefusal answer_bridge_request(const PermissionTable& table, PageOrigin origin,
                                    std::string_view command);

}  // namespace zelto::shell
