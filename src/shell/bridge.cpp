#include "shell/bridge.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace zelto::shell {
namespace {

bool listed(const std::vector<std::string>& list, std::string_view command) {
  return std::ranges::find(list, command) != list.end();
}

// https://url.spec.whatwg.org/#default-port
std::optional<int> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  if (scheme == "ftp")
    return 21;
  return std::nullopt;
}

// The port a URL's origin has: its own, or its scheme's default when it names none.
std::optional<int> effective_port(std::string_view scheme, std::string_view port_text) {
  if (port_text.empty())
    return default_port(scheme);
  int port = 0;
  const auto [end, error] =
      std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
  if (error != std::errc{} || end != port_text.data() + port_text.size())
    return std::nullopt;
  return port;
}

}  // namespace

PageOrigin page_origin(const FrameOrigin& frame, const url::Url& frontend) {
  const auto host = frontend.serialized_host();
  if (frame.scheme != frontend.scheme() || !host || frame.host != *host)
    return PageOrigin::foreign;
  const std::optional<int> frame_port =
      frame.port == 0 ? default_port(frame.scheme) : std::optional<int>(frame.port);
  const std::string port_text = frontend.port();
  if (frame_port != effective_port(frontend.scheme(), port_text))
    return PageOrigin::foreign;
  return PageOrigin::application;
}

BridgeRefusal answer_bridge_request(const PermissionTable& table, PageOrigin /*origin*/,
                                    std::string_view command) {
  // Both origins get the same answers: with no capability, the table grants nothing to either.
  if (command.starts_with(kModuleCommandPrefix)) {
    const bool allowed =
        listed(table.allowed_commands, command) && !listed(table.denied_commands, command);
    if (!allowed) {
      return {"Command " + std::string(command) + " not allowed by ACL"};
    }
    // No module of this shell exposes a command to pages, so even a granted name finds nothing.
  }
  return {"Command " + std::string(command) + " not found"};
}

}  // namespace zelto::shell
