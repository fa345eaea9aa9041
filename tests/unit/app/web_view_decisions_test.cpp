/*
 * Drives the web view decision functions with tables of inputs and compares each answer with the
 * expected one. Navigation and new-window targets arrive as text and are parsed before the
 * caller's hook sees them, so those tests check both the answer and whether the hook was asked.
 * Responses and page origins are decided from plain values, without a hook. The hooks are lambdas
 * that write into records owned by the running test, so the records must outlive the calls.
 */
#include "shell/web_view_decisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/bridge.h"

namespace zelto::shell {
namespace {

// A navigation hook that records what it was asked and answers as told.
struct RecordingHook {
  bool answer = true;
  std::vector<std::string> asked;

  // The returned lambda holds this, so the RecordingHook must stay alive and in place for as long
  // as the hook may be called.
  NavigationHook hook() {
    return [this](const url::Url& target) {
      asked.push_back(target.href());
      return answer;
    };
  }
};

// A target that does not parse is allowed at once. A marked link becomes a download without
// consulting the hook, provided downloads are available and the target can be saved, as in the
// https, blob and data rows. If one of these conditions fails, as for file, mailto or a form
// submission, the mark has no effect and the hook's answer stands.
TEST(AnswerNavigation, DownloadMarksOnlyOnLinksToSavableTargetsElseTheHookDecides) {
  using enum NavigationCause;
  using enum NavigationAnswer;
  struct Case {
    const char* what;
    std::string_view target;
    NavigationCause cause;
    bool marked;
    Downloads downloads;
    // The download rows set this to false, so an answer that came from the hook would show up as
    // cancel.
    bool hook_answer;
    NavigationAnswer answer;
    bool hook_asked;
  };
  const Case cases[] = {
      {"a plain link the hook lets through", "https://mail.zelto.com/a", link, false,
       Downloads::available, true, allow, true},
      {"a plain link the hook keeps out", "https://other.example/", link, false,
       Downloads::available, false, cancel, true},
      {"a download link to another host", "https://other.example/a.pdf", link, true,
       Downloads::available, false, download, false},
      {"a download link to a blob", "blob:https://mail.zelto.com/1-2", link, true,
       Downloads::available, false, download, false},
      {"a download link to data", "data:text/plain,hi", link, true, Downloads::available, false,
       download, false},
      {"a download link to a local file", "file:///etc/passwd", link, true, Downloads::available,
       false, cancel, true},
      {"a download mark on a mail link", "mailto:a@example.com", link, true, Downloads::available,
       false, cancel, true},
      {"a download mark without downloads", "https://other.example/a.pdf", link, true,
       Downloads::unavailable, false, cancel, true},
      {"a download mark on a form", "https://other.example/a.pdf", form_submission, true,
       Downloads::available, false, cancel, true},
      {"a target that does not parse", "https://exa mple.com/", link, false, Downloads::available,
       false, allow, false},
      {"a reload on the service host", "https://mail.zelto.com/", reload, false,
       Downloads::available, true, allow, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each row keeps the expected count at 0 or 1.
    RecordingHook recording{.answer = c.hook_answer};
    NavigationHook hook = recording.hook();
    const NavigationRequest request{
        .target = c.target, .cause = c.cause, .marked_as_download = c.marked};
    EXPECT_EQ(answer_navigation(request, &hook, c.downloads), c.answer);
    EXPECT_EQ(recording.asked.size(), c.hook_asked ? 1u : 0u);
  }

  // Without a hook every navigation that parses is allowed.
  NavigationHook none;
  EXPECT_EQ(answer_navigation({.target = "https://other.example/"}, &none, Downloads::available),
            NavigationAnswer::allow);
  // A null pointer counts as having no hook, just like a pointer to an empty one.
  EXPECT_EQ(answer_navigation({.target = "https://other.example/"}, nullptr, Downloads::available),
            NavigationAnswer::allow);
}

// With downloads available, either an attachment disposition or a type the view cannot show is
// enough to save, so the row with false and "inline" is a download. With downloads unavailable the
// attachment mark loses its effect, and can_show picks between show and cancel.
TEST(AnswerResponse, AttachmentsAndTypesTheViewCannotShowAreSaved) {
  using enum ResponseAnswer;
  struct Case {
    bool can_show;
    // nullopt is a response without any disposition, which the table treats like an inline one.
    std::optional<std::string_view> disposition;
    Downloads downloads;
    ResponseAnswer answer;
  };
  const Case cases[] = {
      {true, std::nullopt, Downloads::available, show},
      {true, "inline; filename=a.pdf", Downloads::available, show},
      {true, "attachment; filename=a.pdf", Downloads::available, download},
      {false, std::nullopt, Downloads::available, download},
      {false, "inline", Downloads::available, download},
      // Without downloads the window keeps what it can show and drops the rest.
      {true, "attachment", Downloads::unavailable, show},
      {false, std::nullopt, Downloads::unavailable, cancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(answer_response(c.can_show, c.disposition, c.downloads), c.answer)
        << c.can_show << " " << (c.disposition ? *c.disposition : "(none)");
  }
}

TEST(NewWindowRequest, TheHookSeesSizeAndPositionOnlyWhenBothPartsWereGiven) {
  struct Asked {
    std::string target;
    WindowFeatures features;
  };
  std::vector<Asked> asked;
  NewWindowHook hook = [&](const url::Url& target, WindowFeatures features) {
    asked.push_back({target.href(), features});
    return NewWindowResponse::allow;  // the shell opens no window whatever the answer
  };

  ask_new_window("https://other.example/", {.x = 10, .y = 20, .width = 300, .height = 200}, &hook);
  // Here x lacks y and width lacks height, so neither pair is complete and the hook receives no
  // position and no size.
  ask_new_window("https://other.example/", {.x = 10, .width = 300}, &hook);
  ask_new_window("not a url", {}, &hook);
  ask_new_window("about:blank", {}, &hook);

  ASSERT_EQ(asked.size(), 3u) << "a target that does not parse is denied without asking";
  // Both optionals must be filled before the lines below dereference them, hence ASSERT rather
  // than EXPECT.
  ASSERT_TRUE(asked[0].features.size && asked[0].features.position);
  EXPECT_EQ(asked[0].features.size->width, 300);
  EXPECT_EQ(asked[0].features.size->height, 200);
  EXPECT_EQ(asked[0].features.position->x, 10);
  EXPECT_EQ(asked[0].features.position->y, 20);
  EXPECT_FALSE(asked[1].features.size || asked[1].features.position);
  EXPECT_EQ(asked[2].target, "about:blank");
}

// Scheme, host and port must all agree, and a subdomain is already foreign. Port 0 in a frame
// stands for the scheme's default: on https, 0 and 443 both match a frontend without a port, while
// 0 does not match one on 8443.
TEST(PageOrigin, TheFrontendsSchemeHostAndPortMakeTheApplicationsOwnPages) {
  auto frontend = url::parse("https://mail.zelto.com/");
  auto frontend_on_port = url::parse("https://mail.zelto.com:8443/");
  // The table below takes the addresses of both parsed values, so they have to exist first and
  // live until the loop ends.
  ASSERT_TRUE(frontend && frontend_on_port);
  struct Case {
    FrameOrigin frame;
    const url::Url* frontend;
    PageOrigin origin;
  };
  const Case cases[] = {
      {{"https", "mail.zelto.com", 0}, &*frontend, PageOrigin::application},
      {{"https", "mail.zelto.com", 443}, &*frontend, PageOrigin::application},
      {{"https", "mail.zelto.com", 8443}, &*frontend, PageOrigin::foreign},
      {{"http", "mail.zelto.com", 0}, &*frontend, PageOrigin::foreign},
      {{"https", "sub.mail.zelto.com", 0}, &*frontend, PageOrigin::foreign},
      {{"https", "other.example", 0}, &*frontend, PageOrigin::foreign},
      {{"", "", 0}, &*frontend, PageOrigin::foreign},
      {{"https", "mail.zelto.com", 8443}, &*frontend_on_port, PageOrigin::application},
      {{"https", "mail.zelto.com", 0}, &*frontend_on_port, PageOrigin::foreign},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page_origin(c.frame, *c.frontend), c.origin)
        << c.frame.scheme << "://" << c.frame.host << ":" << c.frame.port << " against "
        << c.frontend->href();
  }
}

}  // namespace
}  // namespace zelto::shell
