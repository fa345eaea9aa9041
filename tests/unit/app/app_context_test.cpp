/*
 * Pins down the values the application is built with, and two helpers that sit beside them: the
 * semantic version parser and the lookup of the downloads folder. The context is built from empty
 * input, so its expectations describe the built-in defaults. The folder test changes the HOME
 * variable of the whole process and puts it back at its end, so code running at the same time must
 * not depend on that variable.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "config/build_settings.h"
#include "lib/app_context.h"
#include "lib/app_url.h"
#include "lib/semantic_version.h"
#include "shell/download_names.h"

namespace zelto {
namespace {

TEST(AppContext, CarriesTheIdentityAndNothingForThePageToUse) {
  const shell::AppContext context = build_app_context({});
  EXPECT_EQ(context.product_name, "Zelto");
  EXPECT_EQ(context.version, "0.1.0");
  EXPECT_EQ(context.semantic_version, (shell::SemanticVersion{0, 1, 0, "", ""}));
  EXPECT_EQ(context.identifier, config::kIdentifier);
  EXPECT_EQ(context.package_name, "zelto-desktop");
  EXPECT_EQ(context.authors, "");
  EXPECT_EQ(context.description, "");

  EXPECT_EQ(context.frontend_url, app_url());
  EXPECT_EQ(context.frontend_url.pathname(), "/");
  EXPECT_EQ(context.frontend_url.search(), "");
  // A null result means the table has no entry, so neither spelling of a start page is found among
  // the assets.
  EXPECT_EQ(context.asset_table.find("index.html"), nullptr);
  EXPECT_EQ(context.asset_table.find("/"), nullptr);
  EXPECT_TRUE(context.declared_windows.empty());

  EXPECT_FALSE(context.page_settings.add_content_security_policy);
  EXPECT_FALSE(context.page_settings.inject_global_shell_object);
  EXPECT_FALSE(context.page_settings.local_file_scheme);
  EXPECT_FALSE(context.page_settings.freeze_prototypes);
  EXPECT_FALSE(context.page_settings.isolating_frame);
  EXPECT_TRUE(context.permissions.allowed_commands.empty());
  EXPECT_TRUE(context.permissions.capabilities.empty());

  EXPECT_EQ(context.icon_paths, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
  // Four bytes for each of 32 x 32 pixels make 4096. The assertion is fatal because the code below
  // reads the first four bytes.
  ASSERT_EQ(context.window_icon.pixels.size(), 4096u);
  EXPECT_EQ(context.window_icon.width, 32);
  EXPECT_EQ(context.window_icon.height, 32);
  const std::vector<std::uint8_t> top_left(context.window_icon.pixels.begin(),
                                           context.window_icon.pixels.begin() + 4);
  EXPECT_EQ(top_left, (std::vector<std::uint8_t>{0x41, 0x6F, 0xE8, 0xFF}));
}

TEST(SemanticVersion, ParsesValidTextsAndRejectsOthers) {
  struct Case {
    const char* text;
    std::optional<shell::SemanticVersion> parsed;
  };
  // Leading zeros separate several cases: "01.0.0" and the numeric pre-release "-01" are refused,
  // while the build part "+001" is accepted and kept as text. Empty identifiers, as in "1.0.0-" or
  // "a..b", fail as well.
  const std::vector<Case> cases = {
      {"0.1.0", shell::SemanticVersion{0, 1, 0, "", ""}},
      {"10.20.30", shell::SemanticVersion{10, 20, 30, "", ""}},
      {"1.0.0-alpha.1+build.5", shell::SemanticVersion{1, 0, 0, "alpha.1", "build.5"}},
      {"1.0.0+001", shell::SemanticVersion{1, 0, 0, "", "001"}},
      {"1.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-01", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_semantic_version(c.text), c.parsed) << c.text;
  }
}

TEST(DownloadsFolder, FollowsHomeWhenSetAndNotEmpty) {
  // The pointer from getenv may stop being valid once setenv runs, so the value is copied before
  // the first change.
  const char* saved = std::getenv("HOME");
  const std::optional<std::string> original =
      saved ? std::optional<std::string>(saved) : std::nullopt;

  ::setenv("HOME", "/tmp/zelto-home", 1);
  EXPECT_EQ(shell::downloads_folder(), "/tmp/zelto-home/Downloads");
  ::setenv("HOME", "", 1);
  // An empty HOME must not be joined as it is, which would give "/Downloads" at the root. The rest
  // of the path depends on the account running the test, so just the last component is compared.
  const auto from_user_database = shell::downloads_folder();
  EXPECT_NE(from_user_database, "/Downloads");
  EXPECT_EQ(from_user_database.filename(), "Downloads");

  // Unset and empty are different states, so a variable that was absent is removed again, not set
  // to "".
  if (original) {
    ::setenv("HOME", original->c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
}

}  // namespace
}  // namespace zelto
