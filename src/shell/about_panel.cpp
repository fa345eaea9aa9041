#include "shell/about_panel.h"

#include <optional>

namespace zelto::shell {

std::vector<AboutPanelEntry> about_panel_options(const menu::AboutData& about) {
  std::vector<AboutPanelEntry> entries;
  auto add = [&](AboutPanelOption option, const std::optional<std::string>& value) {
    if (value && !value->empty())
      entries.push_back({option, *value});
  };
  add(AboutPanelOption::application_name, about.name);
  add(AboutPanelOption::application_version, about.version);
  add(AboutPanelOption::version, about.short_version);
  add(AboutPanelOption::copyright, about.rights_notice);
  add(AboutPanelOption::credits, about.credits);
  return entries;
}

}  // namespace zelto::shell
