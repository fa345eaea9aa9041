#include "shell/bridge.h"

#include <algorithm>

namespace zelto::shell {
namespace {

bool listed(const std::vector<std::string>& list, std::string_view command) {
  return std::ranges::find(list, command) != list.end();
}

}  // namespace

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
