#include "shell/page_zoom.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zelto::shell::zoom {
namespace {

namespace fs = std::filesystem;

TEST(ZoomSteps, UpAndDownThroughEveryStepAndStopAtTheEnds) {
  std::vector<int> up = {kSteps.front()};
  while (up.back() != kSteps.back())
    up.push_back(step_in(up.back()));
  EXPECT_EQ(up, std::vector<int>(kSteps.begin(), kSteps.end()));
  EXPECT_EQ(step_in(300), 300);

  std::vector<int> down = {kSteps.back()};
  while (down.back() != kSteps.front())
    down.push_back(step_out(down.back()));
  EXPECT_EQ(down, std::vector<int>(kSteps.rbegin(), kSteps.rend()));
  EXPECT_EQ(step_out(67), 67);

  EXPECT_EQ(step_in(kDefault), 110);
  EXPECT_EQ(step_out(kDefault), 90);
}

TEST(ZoomSettings, TheTextWrittenReadsBackForEveryStep) {
  for (int percent : kSteps)
    EXPECT_EQ(parse_settings(settings_text(percent)), percent);
}

TEST(ZoomSettings, AnythingButAWholePercentageInRangeMeansTheDefault) {
  struct Case {
    const char* text;
    int percent;
  };
  const std::vector<Case> cases = {
      {"[page]\nzoom=125\n", 125},
      {"[page]\r\n  zoom = 150  \r\n", 150},
      {"# comment\n; other\n[other]\nzoom=200\n[page]\nzoom=75", 75},
      {"[page]\nzoom=125\nzoom=175\n", 175},  // the last one counts
      {"[page]\nzoom=120\n", 125},            // a hand-edited level goes to the nearest step
      {"[page]\nzoom=70\n", 67},
      {"[page]\nzoom=71\n", 67},  // halfway: the smaller
      {"[page]\nzoom=67\n", 67},
      {"[page]\nzoom=300\n", 300},
      {"", kDefault},
      {"zoom=150\n", kDefault},  // outside the group
      {"[other]\nzoom=150\n", kDefault},
      {"[page]\nzoom=66\n", kDefault},
      {"[page]\nzoom=301\n", kDefault},
      {"[page]\nzoom=-100\n", kDefault},
      {"[page]\nzoom=1.25\n", kDefault},
      {"[page]\nzoom=125%\n", kDefault},
      {"[page]\nzoom=\n", kDefault},
      {"[page]\nzoom=99999999999999999999\n", kDefault},
      {"[page]\nzoom=150\nzoom=broken\n", kDefault},
      {"[page]\nzooming=150\n", kDefault},
      {"\x89PNG\r\n\x1a\n\0\0\0", kDefault},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parse_settings(c.text), c.percent) << c.text;
}

class ZoomSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() /
               ("zelto-zoom-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(::getpid()));
    fs::remove_all(m_folder);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(m_folder, fs::perms::owner_all, ignored);
    fs::remove_all(m_folder, ignored);
  }

  fs::path m_folder;
};

TEST_F(ZoomSettingsFile, WrittenIntoAFolderItMakesAndReadBack) {
  const fs::path file = m_folder / "com.zelto.desktop" / "settings.ini";
  EXPECT_EQ(read_settings(file), kDefault);  // missing
  ASSERT_TRUE(write_settings(file, 150));
  EXPECT_EQ(read_settings(file), 150);
  ASSERT_TRUE(write_settings(file, 67));
  EXPECT_EQ(read_settings(file), 67);
  // Replaced whole: nothing of the earlier text, and no temporary file left beside it.
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, settings_text(67));
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(ZoomSettingsFile, UnreadableOrHugeFilesMeanTheDefault) {
  fs::create_directories(m_folder);
  // A folder where the file should be.
  fs::create_directories(m_folder / "is-a-folder");
  EXPECT_EQ(read_settings(m_folder / "is-a-folder"), kDefault);
  // A file far larger than a settings file, that starts like one.
  const fs::path huge = m_folder / "huge.ini";
  {
    std::ofstream out(huge);
    out << "[page]\nzoom=150\n" << std::string(1 << 20, '#');
  }
  EXPECT_EQ(read_settings(huge), kDefault);
}

TEST_F(ZoomSettingsFile, AFolderThatCannotBeMadeIsAnErrorNotACrash) {
  fs::create_directories(m_folder);
  const fs::path blocker = m_folder / "blocker";
  std::ofstream(blocker) << "a file where a folder should be";
  auto written = write_settings(blocker / "settings.ini", 125);
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().message.find("blocker"), std::string::npos);
}

}  // namespace
}  // namespace zelto::shell::zoom
