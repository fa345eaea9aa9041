// What the pages of a window may ask of the native side over the page-to-native bridge.
#pragma once

#include <string>
#include <vector>

namespace zelto::shell {

// The resolved permission table the bridge consults for every module command. Commands are
// named "plugin:<module>|<command>".
struct PermissionTable {
  std::vector<std::string> allowed_commands;
  std::vector<std::string> denied_commands;
  std::vector<std::string> command_scopes;
  std::vector<std::string> global_scopes;
  // Whether the application's own commands are checked against the table as well.
  bool check_app_commands = false;
  // Capabilities granted to windows; each would add to the lists above.
  std::vector<std::string> capabilities;
};

}  // namespace zelto::shell
