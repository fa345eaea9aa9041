#include "shell/recovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/shell_pages.h"

namespace zelto::shell {
namespace {

using std::chrono::seconds;

TEST(RetryBackoff, DoublesFromOneSecondUpToThirtyAndStartsAgainAfterASuccess) {
  RetryBackoff backoff;
  std::vector<long> waits;
  for (int i = 0; i < 9; ++i)
    waits.push_back(backoff.after_failure().count());
  EXPECT_EQ(waits, (std::vector<long>{1, 2, 4, 8, 16, 30, 30, 30, 30}));
  backoff.reset();
  EXPECT_EQ(backoff.after_failure(), seconds(1));
}

TEST(CrashReloads, AllowsThreeInAnyMinute) {
  CrashReloads reloads;
  const Clock::time_point start{};
  EXPECT_TRUE(reloads.allow(start));
  EXPECT_TRUE(reloads.allow(start + seconds(10)));
  EXPECT_TRUE(reloads.allow(start + seconds(20)));
  EXPECT_FALSE(reloads.allow(start + seconds(30)));
  EXPECT_FALSE(reloads.allow(start + seconds(59)));
  // A minute after the first, one more fits; refusals were not counted.
  EXPECT_TRUE(reloads.allow(start + seconds(60)));
  EXPECT_FALSE(reloads.allow(start + seconds(61)));
  EXPECT_TRUE(reloads.allow(start + seconds(200)));
}

TEST(ShellPages, EveryTextIsEscaped) {
  const std::string html = render(unreachable_page(
      "<b>host</b>", "it said \"no\" & 'never'", "https://mail.example/?q='\"><script>x</script>"));
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("Zelto can&#39;t reach &lt;b&gt;host&lt;/b&gt;"), std::string::npos);
  EXPECT_NE(html.find("it said &quot;no&quot; &amp; &#39;never&#39;"), std::string::npos);
  EXPECT_NE(html.find("href=\"https://mail.example/?q=&#39;&quot;&gt;&lt;script&gt;"),
            std::string::npos);
}

TEST(ShellPages, NoScriptAndNothingLoadedOnlyOneAction) {
  for (const auto& page : {unreachable_page("h", "r", "https://h/"),
                           not_private_page("h", "r", "https://h/"), stopped_page("https://h/")}) {
    const std::string html = render(page);
    EXPECT_NE(html.find("default-src 'none'"), std::string::npos) << page.title;
    EXPECT_EQ(html.find("<script"), std::string::npos) << page.title;
    EXPECT_EQ(html.find("src="), std::string::npos) << page.title;
    // One link, the action.
    EXPECT_EQ(html.find("<a "), html.rfind("<a ")) << page.title;
    EXPECT_NE(html.find("href=\"https://h/\""), std::string::npos) << page.title;
  }
}

}  // namespace
}  // namespace zelto::shell
