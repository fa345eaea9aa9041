/*
 * Runs the life of a download on a real file system: staging reserves a free name in the folder
 * and hands out a separate path for the body, and then the download is either completed or
 * discarded. Each test plays the engine by writing to the staging path between those calls. The
 * fixture gives every test its own folder and removes it afterwards. Listing that folder shows
 * whether a reservation or staging directory was left behind.
 */
#include "shell/download_staging.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace zelto::shell {
namespace {

// Stream buffer iterators copy every character, whitespace included. A file that cannot be opened
// reads as an empty string.
std::string content_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The engine's side: it writes the body where it was told, and only where nothing exists.
void engine_writes(const std::filesystem::path& staging, const std::string& body) {
  // symlink_status does not follow links, so a dangling link also counts as something existing. A
  // failed assertion here leaves this helper, not the calling test.
  ASSERT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(staging)));
  std::ofstream(staging) << body;
}

class DownloadStaging : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs apart. The folder is cleared but not
    // created, so tests that stage straight away also rely on stage_download creating it.
    folder = std::filesystem::temp_directory_path() /
             ("zelto-staging-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // What the Downloads folder shows: every entry, hidden ones included.
  std::set<std::string> entries() const {
    // directory_iterator skips just "." and "..", so a leftover hidden staging directory would
    // show up in this set.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      names.insert(entry.path().filename().string());
    return names;
  }

  std::filesystem::path folder;
};

TEST_F(DownloadStaging, ReservesTheFreeNameAndStagesBesideItUntilTheBodyHasArrived) {
  std::filesystem::create_directories(folder);
  { std::ofstream(folder / "report.pdf") << "an older report"; }

  // "report.pdf" is taken, so the name becomes "report (1).pdf". The empty file put there at once
  // is what pushes the second download on to "report (2).pdf".
  auto staged = stage_download(folder, "report.pdf");
  ASSERT_TRUE(staged.has_value()) << staged.error().message;
  EXPECT_EQ(staged->destination, folder / "report (1).pdf");
  EXPECT_EQ(std::filesystem::file_size(staged->destination), 0u) << "the reservation holds it";
  EXPECT_EQ(staged->staging.filename(), "report (1).pdf");
  EXPECT_EQ(staged->staging.parent_path().parent_path(), folder) << "same file system";
  EXPECT_EQ(staged->staging.parent_path().filename().string().front(), '.') << "hidden";

  // While the body arrives, a second download of the same name takes the next one.
  auto second = stage_download(folder, "report.pdf");
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->destination, folder / "report (2).pdf");
  EXPECT_NE(second->staging, staged->staging);

  engine_writes(staged->staging, "the new report");
  // Completing puts the staged body in place of the empty reservation and removes the staging
  // directory.
  ASSERT_TRUE(complete_staged_download(*staged).has_value());
  EXPECT_EQ(content_of(staged->destination), "the new report");
  EXPECT_EQ(content_of(folder / "report.pdf"), "an older report");
  EXPECT_FALSE(std::filesystem::exists(staged->staging.parent_path()));

  // Discarding has to give up both the "(2)" reservation and its hidden directory, or the listing
  // below would hold more than two names.
  discard_staged_download(*second);
  EXPECT_EQ(entries(), (std::set<std::string>{"report.pdf", "report (1).pdf"}));
}

TEST_F(DownloadStaging, ADownloadThatIsNotKeptLeavesNothingBehind) {
  auto staged = stage_download(folder, "archive.tar.gz");
  ASSERT_TRUE(staged.has_value());
  engine_writes(staged->staging, "half an arch");
  // An extra file in the staging directory means that discarding must remove the directory with
  // all its contents, not just the staged file.
  std::ofstream(staged->staging.parent_path() / "engine-scratch") << "x";

  discard_staged_download(*staged);
  EXPECT_TRUE(entries().empty());
}

TEST_F(DownloadStaging, CompletingFailsWithoutAStagedFileAndKeepsTheReservation) {
  auto staged = stage_download(folder, "a.txt");
  ASSERT_TRUE(staged.has_value());
  // A failed completion must leave the staged download usable: it is tried again below and finally
  // discarded.
  EXPECT_FALSE(complete_staged_download(*staged).has_value()) << "nothing was written";

  // A link where the file should be is not moved into place either.
  std::filesystem::create_symlink("/etc/passwd", staged->staging);
  EXPECT_FALSE(complete_staged_download(*staged).has_value());
  // The size is still zero, so the link's target was neither moved nor copied over the
  // reservation.
  EXPECT_EQ(std::filesystem::file_size(staged->destination), 0u);

  discard_staged_download(*staged);
  EXPECT_TRUE(entries().empty());
}

TEST_F(DownloadStaging, FailsWhenTheFolderCannotBeWritten) {
  // A regular file at the folder's path makes staging fail whatever the user's rights are, whereas
  // a permission bit would not stop root.
  std::filesystem::create_directories(folder.parent_path());
  { std::ofstream(folder) << "a file where the folder should be"; }
  EXPECT_FALSE(stage_download(folder, "x.txt").has_value());
  std::filesystem::remove(folder);
}

}  // namespace
}  // namespace zelto::shell
