// A second launch must hand over the same URIs that GIO makes of the arguments in a first
// instance (g_file_new_for_commandline_arg), so GIO itself is the reference here.
#include "shell/gtk/launch_uris.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelto::shell::gtk {
namespace {

// The folder is passed in, so the reference does not depend on where the tests run. Both the file
// and its URI string are owned here, and the text is copied out before they are released.
std::string as_gio_makes_it(const std::string& argument, const char* folder) {
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(
      g_file_new_for_commandline_arg_and_cwd(argument.c_str(), folder), &g_object_unref);
  std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), &g_free);
  return uri.get();
}

TEST(LaunchUris, ArgumentsBecomeTheUrisGioMakesOfThem) {
  // The space in the folder makes every relative argument show that the folder is escaped too, as
  // "Mail%20drafts".
  constexpr const char* kFolder = "/home/user/Mail drafts";
  const std::string arguments[] = {
      "mailto:a@example.com?subject=one%20two",
      "MAILTO:B@EXAMPLE.COM",
      "mailto:\"q\\b\"@example.com",
      "mailto:ünï@exämple.com?body=a b#c",
      "https://other.example/x?y=%7E",
      "x-custom+scheme.1:rest",
      "notes.txt",
      "./notes.txt",
      "../Downloads/report (1).pdf",
      "a/b/../../c/./d/",
      "../../../../../../etc",
      ".",
      "1abc:not-a-scheme",
      "-mailto:dash",
      "#?%;[]{}|^`<>\\\"",
      "/tmp/x#y z",
      "//double//slashes/",
      "///three/slashes",
      "//",
      "/",
      "/a/./b/../c",
      "résumé.pdf",
  };
  for (const std::string& argument : arguments) {
    EXPECT_EQ(uri_for_launch_argument(argument, kFolder), as_gio_makes_it(argument, kFolder))
        << argument;
  }
}

TEST(LaunchUris, BytesThatAreNotUtf8AreEscapedSoTheBusTakesThem) {
  // Each byte that is not part of valid UTF-8 becomes its own %XX in upper-case hex, and valid
  // text, including an existing "%ff", stays as it is. "\xc0\xaf" would decode to '/' under a lax
  // reader, yet gives "%C0%AF". "\xe2\x82z" lacks its third byte, so two bytes are escaped and the
  // z is kept. The last row, U+10FFFF, marks the upper limit: one step higher is escaped.
  const struct {
    const char* what;
    std::string text;
    std::string escaped;
  } cases[] = {
      {"ASCII", "mailto:a@b?x=%ff", "mailto:a@b?x=%ff"},
      {"two, three and four bytes", "é€𝄞", "é€𝄞"},
      {"a lone continuation byte", "a\x80z", "a%80z"},
      {"a Latin-1 byte", "mailto:caf\xe9@x", "mailto:caf%E9@x"},
      {"an overlong slash", "\xc0\xaf", "%C0%AF"},
      {"an overlong three-byte form", "\xe0\x80\xaf", "%E0%80%AF"},
      {"a surrogate", "\xed\xa0\x80", "%ED%A0%80"},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "%F4%90%80%80"},
      {"a sequence cut short at the end", "ab\xe2\x82", "ab%E2%82"},
      {"a sequence cut short by ASCII", "\xe2\x82z", "%E2%82z"},
      {"the largest scalar value", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_invalid_utf8_escaped(c.text), c.escaped) << c.what;
    EXPECT_TRUE(g_utf8_validate(with_invalid_utf8_escaped(c.text).c_str(), -1, nullptr)) << c.what;
  }
  // The same escaping must be in effect for a whole argument with a scheme, not only when the
  // helper is called directly.
  EXPECT_EQ(uri_for_launch_argument("mailto:caf\xe9@x", "/"), "mailto:caf%E9@x");
  // A path is escaped byte by byte anyway, as GIO does.
  EXPECT_EQ(uri_for_launch_argument("caf\xe9", "/tmp"), as_gio_makes_it("caf\xe9", "/tmp"));
}

}  // namespace
}  // namespace zelto::shell::gtk
