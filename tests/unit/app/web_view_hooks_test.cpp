/*
 * Runs the application's navigation, new-window and download hooks against a fake runtime and
 * checks what each one returns and what it passes to the system opener. The opener records opened
 * URLs and revealed paths, and can be told to fail, so the tests can separate the hook's answer
 * from the outcome of the side effect. Download tests also share a table of destinations: a
 * request fills an entry, and the matching finish event uses it up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_settings.h"
#include "fake_runtime.h"
#include "lib/download_tracking.h"
#include "lib/navigation_policy.h"
#include "lib/new_window_policy.h"

namespace zelto {
namespace {

using testing::FakeRuntime;
using testing::parse_or_die;

const std::string kHost(config::kServiceHost);

// The two flags are separate because a target can be refused without being handed on, as the file
// rows are.
struct NavigationCase {
  std::string target;
  bool allowed;
  bool handed_on;  // given to the default application
};

// Only the host decides for network schemes that may stay, so http on port 8080 and wss with
// credentials both remain in the window. The host is compared whole: a subdomain in front or a
// further suffix behind makes it another host. The about, data and blob targets stay without
// naming the service host, even a blob made by another origin.
TEST(DecideNavigation, KeepsTheWindowOnTheServiceHostAndHandsEverythingElseOn) {
  const std::vector<NavigationCase> cases = {
      {"https://" + kHost + "/", true, false},
      {"https://" + kHost + "/inbox?page=2#m1", true, false},
      {"http://" + kHost + ":8080/any/port/or/scheme", true, false},
      {"wss://user:pw@" + kHost + "/socket", true, false},
      {"HTTPS://" + kHost + "/", true, false},
      {"about:blank", true, false},
      {"data:text/html,<p>hi</p>", true, false},
      {"blob:https://other.example/0f1e", true, false},
      {"https://other.example/", false, true},
      {"https://sub." + kHost + "/", false, true},
      {"https://" + kHost + ".evil.example/", false, true},
      {"mailto:ann@example.com?subject=Hi", false, true},
      {"tel:+15551234", false, true},
      {"ftp://files.example/a.txt", false, true},
      // A local path is never given to the system's opener at a page's request.
      {"file:///home/user/Downloads/run.desktop", false, false},
      {"file://" + kHost + "/etc/passwd", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A new runtime for each row means the opener's record starts empty, so comparing the whole
    // list also catches a target opened twice.
    FakeRuntime runtime;
    const url::Url target = parse_or_die(c.target);
    EXPECT_EQ(decide_navigation(runtime.handle(), target), c.allowed);
    const std::vector<std::string> expected_opened =
        c.handed_on ? std::vector<std::string>{target.href()} : std::vector<std::string>{};
    EXPECT_EQ(runtime.recording_opener.opened, expected_opened);
  }
}

TEST(DecideNavigation, UpperCaseHostMatchesAfterParsing) {
  FakeRuntime runtime;
  std::string upper = kHost;
  // toupper is undefined for negative values other than EOF, so each char goes through unsigned
  // char first.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(decide_navigation(runtime.handle(), parse_or_die("https://" + upper + "/x")));
}

// The opener still records the attempt when it fails, so a size of 1 proves that opening was tried
// and that its failure did not turn the answer into allow.
TEST(DecideNavigation, CancelsEvenWhenOpeningFails) {
  FakeRuntime runtime;
  runtime.recording_opener.fail_open = true;
  EXPECT_FALSE(decide_navigation(runtime.handle(), parse_or_die("https://other.example/")));
  EXPECT_EQ(runtime.recording_opener.opened.size(), 1u);
}

// Unlike navigation, a new window makes no exception for the service host or about:blank: these
// are handed to the opener too, and the answer is still deny.
TEST(DecideNewWindow, DeniesEveryRequestAfterHandingItOn) {
  const std::vector<std::string> targets = {
      "https://other.example/page", "https://" + kHost + "/compose", "about:blank",
      "https://" + kHost + "/search?q=a+b#top", "ftp://files.example/x"};
  for (const auto& text : targets) {
    SCOPED_TRACE(text);
    FakeRuntime runtime;
    const url::Url target = parse_or_die(text);
    EXPECT_EQ(decide_new_window(runtime.handle(), target, {}), shell::NewWindowResponse::deny);
    EXPECT_EQ(runtime.recording_opener.opened, std::vector<std::string>{target.href()});
  }
}

// The file URL comes first, while the opener's record is still empty, so the emptiness check
// covers that request alone.
TEST(DecideNewWindow, DeniesFileUrlsWithoutOpeningAndIgnoresOpenerFailures) {
  FakeRuntime runtime;
  EXPECT_EQ(decide_new_window(runtime.handle(), parse_or_die("file:///tmp/x.sh"), {}),
            shell::NewWindowResponse::deny);
  EXPECT_TRUE(runtime.recording_opener.opened.empty());

  runtime.recording_opener.fail_open = true;
  EXPECT_EQ(decide_new_window(runtime.handle(), parse_or_die("https://other.example/"), {}),
            shell::NewWindowResponse::deny);
}

// GoogleTest builds a new fixture object for each test, so the runtime and the table start afresh
// every time.
class TrackDownload : public ::testing::Test {
 protected:
  // Keeps the event in a variable so that its destination can be read back after the call, which
  // would reveal a change made by track_download.
  bool requested(const char* url, const char* destination) {
    shell::DownloadEvent event = shell::DownloadRequested{parse_or_die(url), destination};
    const bool answer = track_download(runtime.handle(), table, event);
    EXPECT_EQ(std::get<shell::DownloadRequested>(event).destination, destination)
        << "the destination is never changed";
    return answer;
  }
  // The path "/ignored" differs from every requested destination, so revealing the event's path
  // instead of the recorded one would fail the comparison.
  bool finished(const char* url, bool success) {
    shell::DownloadEvent event =
        shell::DownloadFinished{parse_or_die(url), std::filesystem::path("/ignored"), success};
    return track_download(runtime.handle(), table, event);
  }

  FakeRuntime runtime;
  DownloadDestinations table;
};

// Success decides whether the file is revealed, but the entry is removed either way: two requests
// make the table 2 long, and one good and one failed finish bring it back to 0.
TEST_F(TrackDownload, RevealsTheRecordedDestinationOnlyOnSuccess) {
  EXPECT_TRUE(requested("https://a.example/report.pdf", "/d/report.pdf"));
  EXPECT_TRUE(requested("https://a.example/broken.zip", "/d/broken.zip"));
  EXPECT_EQ(table.size(), 2u);

  EXPECT_TRUE(finished("https://a.example/report.pdf", true));
  EXPECT_TRUE(finished("https://a.example/broken.zip", false));

  EXPECT_EQ(runtime.recording_opener.revealed, std::vector<std::filesystem::path>{"/d/report.pdf"})
      << "the event's own path is never used; a failed download is not revealed";
  EXPECT_EQ(table.size(), 0u) << "no entry is left behind";
}

// The table is keyed by URL, so the second request replaces "/d/x" with "/d/x (1)". The first
// finish reveals that path and removes the entry; the second finds nothing and reveals nothing.
TEST_F(TrackDownload, SameUrlTwiceKeepsTheLaterDestinationAndRevealsOnce) {
  requested("https://a.example/x", "/d/x");
  requested("https://a.example/x", "/d/x (1)");
  EXPECT_EQ(table.size(), 1u);
  finished("https://a.example/x", true);
  finished("https://a.example/x", true);
  EXPECT_EQ(runtime.recording_opener.revealed, std::vector<std::filesystem::path>{"/d/x (1)"});
}

// A finish event without a recorded request still returns true. A failing reveal also leaves the
// answer true and does not keep the entry in the table.
TEST_F(TrackDownload, UnknownDownloadEndsQuietlyAndRevealFailureIsIgnored) {
  EXPECT_TRUE(finished("https://a.example/never-requested", true));
  EXPECT_TRUE(runtime.recording_opener.revealed.empty());

  runtime.recording_opener.fail_reveal = true;
  requested("https://a.example/y", "/d/y");
  EXPECT_TRUE(finished("https://a.example/y", true));
  EXPECT_EQ(table.size(), 0u);
}

TEST_F(TrackDownload, TheTableIsNotLockedWhileTheFileManagerIsAsked) {
  // size() takes the table's lock: were it still held, this would deadlock.
  std::size_t size_seen_during_reveal = 99;
  // Starting from 99 means a callback that was never run fails the test. Seeing 0 shows that the
  // entry was already removed before the reveal began.
  runtime.recording_opener.on_reveal = [&] { size_seen_during_reveal = table.size(); };
  requested("https://a.example/z", "/d/z");
  finished("https://a.example/z", true);
  EXPECT_EQ(size_seen_during_reveal, 0u);
}

}  // namespace
}  // namespace zelto
