#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/bridge.h"
#include "shell/default_menu.h"
#include "shell/download_names.h"

namespace zelto::shell {
namespace {

TEST(Bridge, RefusesModuleCommandsByTheTableAndEverythingElseAsUnknown) {
  const PermissionTable empty;
  struct Case {
    const char* command;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"plugin:opener|open_url", "Command plugin:opener|open_url not allowed by ACL"},
      {"plugin:webview|print", "Command plugin:webview|print not allowed by ACL"},
      {"plugin:window|close", "Command plugin:window|close not allowed by ACL"},
      {"greet", "Command greet not found"},
      {"", "Command  not found"},
  };
  for (const auto& c : cases) {
    for (PageOrigin origin : {PageOrigin::application, PageOrigin::foreign}) {
      EXPECT_EQ(answer_bridge_request(empty, origin, c.command).reason, c.reason);
    }
  }

  PermissionTable denied_wins;
  denied_wins.allowed_commands = {"plugin:opener|open_url"};
  denied_wins.denied_commands = {"plugin:opener|open_url"};
  EXPECT_EQ(
      answer_bridge_request(denied_wins, PageOrigin::application, "plugin:opener|open_url").reason,
      "Command plugin:opener|open_url not allowed by ACL");
}

TEST(MenuLabels, AppItemsNameTheApplicationAndSurviveMnemonicRemoval) {
  struct Case {
    std::optional<std::string_view> name;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"Zelto", "Quit Zelto"},
      {"  Zelto \t", "Quit Zelto"},
      {"Mail & More", "Quit Mail & More"},
      {"A&&B", "Quit A&&B"},
      {"   ", "Quit"},
      {std::nullopt, "Quit"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(menu::strip_mnemonics(menu::app_item_label("Quit", c.name)), c.shown);
  }
  EXPECT_EQ(menu::strip_mnemonics("C&lose Window"), "Close Window");
  EXPECT_EQ(menu::strip_mnemonics("Select &All"), "Select All");
}

TEST(MenuModel, SixSubmenusWithTheStandardItems) {
  const auto bar = menu::default_menu_bar("Zelto", "0.1.0", "Zelto");
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> labels;
  for (const auto& submenu : bar.submenus) {
    titles.push_back(submenu.title);
    auto& shown = labels.emplace_back();
    for (const auto& entry : submenu.entries) {
      if (const auto* item = std::get_if<menu::Item>(&entry)) {
        shown.push_back(menu::strip_mnemonics(item->stored_label));
      } else {
        shown.push_back("----");
      }
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Zelto", "File", "Edit", "View", "Window", "Help"}));
  EXPECT_EQ(labels[0],
            (std::vector<std::string>{"About Zelto", "----", "Services", "----", "Hide Zelto",
                                      "Hide Others", "----", "Quit Zelto"}));
  EXPECT_EQ(labels[1], std::vector<std::string>{"Close Window"});
  EXPECT_EQ(labels[2], (std::vector<std::string>{"Undo", "Redo", "----", "Cut", "Copy", "Paste",
                                                 "Select All"}));
  EXPECT_EQ(labels[3], std::vector<std::string>{"Toggle Full Screen"});
  EXPECT_EQ(labels[4], (std::vector<std::string>{"Minimize", "Zoom", "----", "Close Window"}));
  EXPECT_TRUE(labels[5].empty());
  EXPECT_EQ(bar.submenus[4].role, menu::Role::window);
  EXPECT_EQ(bar.submenus[5].role, menu::Role::help);
  EXPECT_EQ(bar.about.name, "Zelto");
  EXPECT_EQ(bar.about.version, "0.1.0");
  EXPECT_FALSE(bar.about.rights_notice.has_value());
}

TEST(DownloadNames, NumberedNamesSplitAtTheFirstDot) {
  struct Case {
    const char* name;
    unsigned counter;
    const char* numbered;
  };
  const std::vector<Case> cases = {
      {"report.pdf", 1, "report (1).pdf"},
      {"report.pdf", 2, "report (2).pdf"},
      {"archive.tar.gz", 1, "archive (1).tar.gz"},
      {"README", 1, "README (1)"},
      {".profile", 1, " (1).profile"},
      {"a.", 12, "a (12)."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(numbered_name(c.name, c.counter), c.numbered);
}

TEST(DownloadNames, SafeFileNameNeverLeavesTheFolder) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"/abs/name", "name"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {"dir/", "download"},
      {std::string("a\0b", 3), "ab"},
  };
  for (const auto& [suggested, safe] : cases)
    EXPECT_EQ(safe_file_name(suggested), safe);
}

class DownloadReservation : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("zelto-downloads-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::string reserve(const char* name) {
    auto path = reserve_download_path(folder, name);
    EXPECT_TRUE(path.has_value());
    return path ? path->filename().string() : "";
  }

  std::filesystem::path folder;
};

TEST_F(DownloadReservation, TakesTheFirstFreeNameAndLeavesExistingFilesUntouched) {
  EXPECT_EQ(reserve("report.pdf"), "report.pdf") << "the folder is created when missing";
  EXPECT_EQ(reserve("report.pdf"), "report (1).pdf");
  EXPECT_EQ(reserve("report.pdf"), "report (2).pdf");

  { std::ofstream(folder / "archive.tar.gz") << "keep me"; }
  std::filesystem::create_directory(folder / "README");
  std::filesystem::create_symlink(folder / "nowhere", folder / ".profile");
  EXPECT_EQ(reserve("archive.tar.gz"), "archive (1).tar.gz");
  EXPECT_EQ(reserve("README"), "README (1)");
  EXPECT_EQ(reserve(".profile"), " (1).profile") << "a dangling link counts as taken";

  std::ifstream kept(folder / "archive.tar.gz");
  std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder / "nowhere")) << "the link was not followed";
}

TEST_F(DownloadReservation, ConcurrentRequestsForOneNameGetDistinctFiles) {
  std::filesystem::create_directories(folder);
  constexpr int kThreads = 8;
  std::vector<std::string> names(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back(
        [&, i] { names[i] = reserve_download_path(folder, "same.txt")->string(); });
  }
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(),
            static_cast<std::size_t>(kThreads));
}

TEST_F(DownloadReservation, FailsWhenTheFolderCannotBeWritten) {
  std::filesystem::create_directories(folder.parent_path());
  { std::ofstream(folder) << "a file where the folder should be"; }
  EXPECT_FALSE(reserve_download_path(folder, "x.txt").has_value());
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace zelto::shell
