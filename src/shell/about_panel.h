// What the standard About panel of macOS receives from the menu's about data: one option for each
// field that is present and that the panel knows. Authors, comments, licence and website have no
// place in it; what is not given the panel takes from the bundle (its name, version and icon).
#pragma once

#include <string>
#include <vector>

#include "shell/default_menu.h"

namespace zelto::shell {

enum class AboutPanelOption {
  application_name,     // NSAboutPanelOptionApplicationName
  application_version,  // NSAboutPanelOptionApplicationVersion, shown in parentheses
  version,              // NSAboutPanelOptionVersion, the short version
  copyright,            // the rights line ("Copyright")
  credits,              // NSAboutPanelOptionCredits, as plain text
};

struct AboutPanelEntry {
  AboutPanelOption option;
  std::string value;

  friend bool operator==(const AboutPanelEntry&, const AboutPanelEntry&) = default;
};

// The entries in the order of AboutPanelOption. An empty text counts as absent, so that the panel
// falls back to the bundle's value rather than showing nothing.
std::vector<AboutPanelEntry> about_panel_options(const menu::AboutData& about);

}  // namespace zelto::shell
