#include "shell/system_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelto::shell {
namespace {

const std::filesystem::path kShell = "/bin/sh";

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

class SystemCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = std::filesystem::temp_directory_path() /
               ("zelto-command-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  std::filesystem::path m_folder;
};

TEST_F(SystemCommand, HandsEachArgumentOverAsItIsWithNothingOnTheStandardStreams) {
  // $0 is the folder to report into; every further argument is written on a line of its own.
  const std::string script =
      "printf '%s\\n' \"$@\" > \"$0/arguments\"; cat > \"$0/input\"; "
      "printf '%s\\n' \"$(readlink /proc/$$/fd/0)\" \"$(readlink /proc/$$/fd/1)\" "
      "\"$(readlink /proc/$$/fd/2)\" > \"$0/streams\"; echo printed";
  const std::vector<std::string> url_like = {"--", "mailto:a@b?subject=x y&body=\"$HOME\"", "-n",
                                             "; rm -rf /"};
  std::vector<std::string> arguments = {"-c", script, m_folder.string()};
  arguments.insert(arguments.end(), url_like.begin(), url_like.end());

  ASSERT_TRUE(run_command(kShell, arguments).has_value());
  EXPECT_EQ(read_file(m_folder / "arguments"),
            "--\nmailto:a@b?subject=x y&body=\"$HOME\"\n-n\n; rm -rf /\n");
  EXPECT_EQ(read_file(m_folder / "input"), "");
  // Where the streams lead is read from /proc, which Linux has and macOS does not.
  if (std::filesystem::exists("/proc/self/fd")) {
    EXPECT_EQ(read_file(m_folder / "streams"), "/dev/null\n/dev/null\n/dev/null\n");
  }
}

TEST_F(SystemCommand, FailsUnlessTheCommandStartsAndExitsWithStatusZero) {
  struct Case {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    const char* message_part;  // empty: success
  };
  const std::vector<Case> cases = {
      {kShell, {"-c", "exit 0"}, ""},
      {kShell, {"-c", "exit 3"}, "exited with status 3"},
      {kShell, {"-c", "kill -TERM $$"}, "ended by signal"},
      {"/nonexistent/open", {}, "cannot start"},
      {"sh", {"-c", "exit 0"}, "not an absolute path"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program.string() + " " + (c.arguments.empty() ? "" : c.arguments.back()));
    auto result = run_command(c.program, c.arguments);
    if (std::string(c.message_part).empty()) {
      EXPECT_TRUE(result.has_value());
    } else {
      ASSERT_FALSE(result.has_value());
      EXPECT_NE(result.error().message.find(c.message_part), std::string::npos)
          << result.error().message;
    }
  }
}

TEST_F(SystemCommand, WaitsUntilTheCommandHasExited) {
  const auto marker = m_folder / "done";
  ASSERT_TRUE(run_command(kShell, {"-c", "sleep 0.2; touch \"$0\"", marker.string()}).has_value());
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace
}  // namespace zelto::shell
