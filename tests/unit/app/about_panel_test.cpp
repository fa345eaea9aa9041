/*
 * Checks how the data behind the about menu item becomes the ordered list of option and text pairs
 * for the about panel. One test follows the application's own values from its context through the
 * default menu bar into the panel; the other feeds hand-made data straight to the conversion.
 */
#include "shell/about_panel.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/app_context.h"
#include "shell/default_menu.h"

namespace zelto::shell {
namespace {

using enum AboutPanelOption;

TEST(AboutPanel, TheApplicationsOwnDataGivesOnlyItsNameAndVersion) {
  const AppContext context = build_app_context({});
  const auto bar = menu::default_menu_bar(context.product_name, context.version, "Zelto");
  EXPECT_EQ(
      about_panel_options(bar.about),
      (std::vector<AboutPanelEntry>{{application_name, "Zelto"}, {application_version, "0.1.0"}}));
}

TEST(AboutPanel, EachPresentFieldThePanelKnowsAndNothingElse) {
  const menu::AboutData full{.name = "Zelto",
                             .version = "0.1.0 (42)",
                             .short_version = "0.1",
                             .authors = "Someone",
                             .rights_notice = "© 2025 Zelto",
                             .credits = "Thanks to everyone"};
  // Vector equality also fixes the order of the entries. The names cross over here: version fills
  // application_version, while short_version fills version, so "0.1.0 (42)" and "0.1" must not be
  // swapped.
  EXPECT_EQ(about_panel_options(full),
            (std::vector<AboutPanelEntry>{{application_name, "Zelto"},
                                          {application_version, "0.1.0 (42)"},
                                          {version, "0.1"},
                                          {copyright, "© 2025 Zelto"},
                                          {credits, "Thanks to everyone"}}));

  // Empty texts are left to the bundle; authors never reach the panel.
  const menu::AboutData sparse{.name = "",
                               .version = "",
                               .short_version = "",
                               .authors = "Someone",
                               .rights_notice = "",
                               .credits = ""};
  // The name and version are empty too, so no field is mandatory and the result may be an empty
  // list.
  EXPECT_TRUE(about_panel_options(sparse).empty());
}

}  // namespace
}  // namespace zelto::shell
