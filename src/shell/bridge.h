// The page-to-native bridge: how the shell answers a request that a page sends.
#pragma once

#include <string>
#include <string_view>

#include "shell/permissions.h"
#include "url/url.h"

namespace zelto::shell {

inline constexpr std::string_view kModuleCommandPrefix = "plugin:";

// Where the request came from: a page whose scheme, host and port equal those of the
// application's frontend URL, or any other page.
enum class PageOrigin { application, foreign };

// The origin of the frame that sent a request, as an engine reports it (WebKit's security origin):
// the scheme, the host, and the port, 0 meaning the scheme's default port.
struct FrameOrigin {
  std::string_view scheme;
  std::string_view host;
  int port = 0;
};

// The application's own when the frame's scheme, host and port equal those of `frontend`, the
// application's frontend URL; the default port and its number are the same port.
PageOrigin page_origin(const FrameOrigin& frame, const url::Url& frontend);

// A refusal carries the text the page receives as the rejection reason.
struct BridgeRefusal {
  std::string reason;
};

// Answers a request for `command`. No module offers commands to pages and the application defines
// none, so every request ends in a refusal; the table decides which one.
BridgeRefusal answer_bridge_request(const PermissionTable& table, PageOrigin origin,
                                    std::string_view command);

}  // namespace zelto::shell
