/*
 * Follows mail links from the event that opens them to the page, using a fake runtime in place of
 * the shell. Before the main window exists, a link is parked in a slot in the managed state, and
 * setup later takes it into the window's first address. Once the window exists, links are
 * delivered as a script followed by a focus request, which the runtime's journal records in order.
 * Setup's hooks and the text of the delivery script are checked here too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/build_settings.h"
#include "fake_runtime.h"
#include "lib/app_url.h"
#include "lib/mail_link_routing.h"
#include "lib/main_window.h"
#include "lib/pending_mailto.h"

namespace zelto {
namespace {

using testing::FakeRuntime;
using testing::parse_or_die;

class MailLinks : public ::testing::Test {
 protected:
  // The slot has to be registered before anything else runs, because pending() dereferences the
  // lookup without a check.
  MailLinks() { runtime.state.manage(std::make_unique<PendingMailto>()); }

  PendingMailto& pending() { return *runtime.state.find<PendingMailto>(); }

  // Sends all the links in a single event and keeps their order; calling it twice stands for two
  // separate events.
  void deliver(std::vector<std::string> texts) {
    shell::OpenedUrlsEvent opened;
    for (const auto& text : texts)
      opened.urls.push_back(parse_or_die(text));
    shell::RunEvent event = std::move(opened);
    auto app = runtime.handle();
    handle_run_event(app, event);
  }

  // The expected entry comes from the same function as the real script, so tests using it check
  // which links are delivered and when. The script's text is pinned separately at the end.
  std::string script_for(const char* link) {
    return "eval:" + mailto_delivery_script(parse_or_die(link));
  }

  FakeRuntime runtime;
};

// Parking a second link overwrites the first, and taking one leaves the slot empty, so a link
// cannot be handed out twice.
TEST_F(MailLinks, PendingSlotKeepsOnlyTheLatestLinkAndEmptiesOnTake) {
  EXPECT_FALSE(pending().take().has_value());
  pending().park(parse_or_die("mailto:first@example.com"));
  pending().park(parse_or_die("mailto:second@example.com"));
  EXPECT_EQ(pending().take()->href(), "mailto:second@example.com");
  EXPECT_FALSE(pending().take().has_value());
}

TEST_F(MailLinks, SetupOpensTheWindowOnThePlainAddressWithoutAParkedLink) {
  auto app = runtime.handle();
  ASSERT_TRUE(setup_main_window(app).has_value());

  const auto& description = runtime.window("main").description;
  EXPECT_EQ(description.url, app_url());
  EXPECT_EQ(description.title, "Zelto");
  // Both sizes are optional and are dereferenced below, so the test stops here if either is
  // missing.
  ASSERT_TRUE(description.inner_size && description.min_inner_size);
  EXPECT_EQ(description.inner_size->width, 1280);
  EXPECT_EQ(description.inner_size->height, 820);
  EXPECT_EQ(description.min_inner_size->width, 380);
  EXPECT_EQ(description.min_inner_size->height, 560);
  EXPECT_TRUE(description.navigation_hook && description.new_window_hook &&
              description.download_hook);
  EXPECT_TRUE(runtime.journal.empty()) << "no script runs for the first address";
}

TEST_F(MailLinks, LinksBeforeReadyAreParkedAndTheLastOneOpensTheWindow) {
  // The web link comes after the mail link but must not displace it. The later event then replaces
  // the parked link, and its "MAILTO" scheme is lower case once parsed.
  deliver({"mailto:early@example.com", "https://web.example/"});
  deliver({"MAILTO:later@example.com?subject=Hi"});
  EXPECT_TRUE(runtime.windows.empty());

  auto app = runtime.handle();
  ASSERT_TRUE(setup_main_window(app).has_value());
  const url::Url parked = parse_or_die("mailto:later@example.com?subject=Hi");
  // The parked link travels inside the first address, which is why the journal stays empty: no
  // script is needed.
  EXPECT_EQ(runtime.window("main").description.url, app_url(&parked));
  EXPECT_FALSE(pending().take().has_value()) << "a taken link is never delivered again";
  EXPECT_TRUE(runtime.journal.empty());
}

TEST_F(MailLinks, HooksInstalledBySetupDecideAsThePoliciesDo) {
  auto app = runtime.handle();
  ASSERT_TRUE(setup_main_window(app).has_value());
  auto& description = runtime.window("main").description;
  const std::string service = "https://" + std::string(config::kServiceHost) + "/x";
  // The service host may load inside the window. Any other host is refused there and passed to the
  // opener, and a new window is denied even for the service, whose address goes to the opener
  // instead. That gives two opened entries, in call order.
  EXPECT_TRUE(description.navigation_hook(parse_or_die(service)));
  EXPECT_FALSE(description.navigation_hook(parse_or_die("https://other.example/")));
  EXPECT_EQ(description.new_window_hook(parse_or_die(service), {}), shell::NewWindowResponse::deny);
  EXPECT_EQ(runtime.recording_opener.opened,
            (std::vector<std::string>{"https://other.example/", parse_or_die(service).href()}));

  // The finished event carries no path, yet "/d/x" is revealed, so the path has to come from the
  // requested event. The two hook calls must therefore stay in this order.
  shell::DownloadEvent requested = shell::DownloadRequested{parse_or_die(service), "/d/x"};
  shell::DownloadEvent finished =
      shell::DownloadFinished{parse_or_die(service), std::nullopt, true};
  auto& window = runtime.window("main");
  EXPECT_TRUE(description.download_hook(window, requested));
  EXPECT_TRUE(description.download_hook(window, finished));
  EXPECT_EQ(runtime.recording_opener.revealed, std::vector<std::filesystem::path>{"/d/x"});
}

TEST_F(MailLinks, SetupReturnsTheBuildError) {
  runtime.fail_build = true;
  auto app = runtime.handle();
  auto result = setup_main_window(app);
  // The assertion is fatal because error() may be read only when the result holds no value.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message, "the web view cannot be created");
}

TEST_F(MailLinks, WithAWindowEachMailLinkIsDeliveredThenFocusedInOrder) {
  auto app = runtime.handle();
  ASSERT_TRUE(setup_main_window(app).has_value());
  // Just two of the five links qualify. "mailtox" merely begins with the right letters and the
  // file URL has the word in its path, while "Mailto" counts because schemes ignore case.
  deliver({"https://web.example/", "mailto:a@example.com", "mailtox:b@example.com",
           "file:///tmp/mailto", "Mailto:c@example.com"});
  EXPECT_EQ(runtime.journal,
            (std::vector<std::string>{script_for("mailto:a@example.com"), "focus",
                                      script_for("mailto:c@example.com"), "focus"}));
  // With a window present, nothing may be parked as well, or the link could be used a second time.
  EXPECT_FALSE(pending().take().has_value());
}

TEST_F(MailLinks, AFailedStepDoesNotStopTheOther) {
  auto app = runtime.handle();
  ASSERT_TRUE(setup_main_window(app).has_value());
  // The fake window journals a call before failing it, so all four attempts show: a failed script
  // does not prevent the focus, and a failed first link does not prevent the second.
  runtime.window("main").fail_eval = true;
  runtime.window("main").fail_focus = true;
  deliver({"mailto:a@example.com", "mailto:b@example.com"});
  EXPECT_EQ(runtime.journal,
            (std::vector<std::string>{script_for("mailto:a@example.com"), "focus",
                                      script_for("mailto:b@example.com"), "focus"}));
}

TEST_F(MailLinks, OtherEventsAreLetPass) {
  auto app = runtime.handle();
  // No window is built here, so a link wrongly taken from one of these events could end up in the
  // slot; that is why the slot is checked as well as the journal.
  std::vector<shell::RunEvent> events = {shell::ReadyEvent{}, shell::ExitRequestedEvent{},
                                         shell::ReopenEvent{.has_visible_windows = false},
                                         shell::ExitEvent{.code = 0}};
  for (auto& event : events)
    handle_run_event(app, event);
  EXPECT_TRUE(runtime.journal.empty());
  EXPECT_FALSE(pending().take().has_value());
}

TEST(MailtoDeliveryScript, IsOneExpressionOfFivePieces) {
  const url::Url link = parse_or_die("mailto:ann@example.com?subject=Hi%20there");
  // The link appears twice, in two encodings. As a string argument it is unchanged, while in the
  // query its own percent sign is encoded again: "%20" becomes "%2520", so decoding the query once
  // restores the link.
  EXPECT_EQ(mailto_delivery_script(link),
            "window.zeltoMailto?window.zeltoMailto(\"mailto:ann@example.com?subject=Hi%20there\")"
            ":location.assign(\"https://" +
                std::string(config::kServiceHost) +
                "/?mailto=mailto%3Aann%40example.com%3Fsubject%3DHi%2520there\")");
}

TEST(MailtoDeliveryScript, EscapesQuoteAndBackslashInTheLink) {
  // The parser leaves both unencoded in a mail link's path.
  const url::Url link = parse_or_die("mailto:a\"b\\c@example.com");
  // Confirms first that the parser kept both characters raw; otherwise the checks below would not
  // exercise the escaping.
  ASSERT_EQ(link.href(), "mailto:a\"b\\c@example.com");
  const std::string script = mailto_delivery_script(link);
  // Inside the script string the quote gains a backslash and the backslash is doubled, so neither
  // can end the string early or alter what follows.
  EXPECT_NE(script.find(R"(window.zeltoMailto("mailto:a\"b\\c@example.com"))"), std::string::npos)
      << script;
  // The query copy needs no backslashes, since the quote becomes "%22" and the backslash "%5C".
  EXPECT_NE(script.find("mailto%3Aa%22b%5Cc%40example.com"), std::string::npos) << script;
}

}  // namespace
}  // namespace zelto
