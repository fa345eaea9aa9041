// A second launch must hand over the same URIs that GIO makes of the arguments in a first
// instance (g_file_new_for_commandline_arg), so GIO itself is the reference here.
#include "launch/launch_uris.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zelto::launch {
namespace {

std::string as_gio_makes_it(const std::string& argument, const char* folder) {
  std::unique_ptr<GFile, decltype(&g_object_unref)> file(
      g_file_new_for_commandline_arg_and_cwd(argument.c_str(), folder), &g_object_unref);
  std::unique_ptr<char, decltype(&g_free)> uri(g_file_get_uri(file.get()), &g_free);
  return uri.get();
}

TEST(LaunchUris, ArgumentsBecomeTheUrisGioMakesOfThem) {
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

// Found by fuzzing: from the root folder a relative path was joined as "//" + path, the two
// leading slashes that POSIX leaves to the system, and came out as "file:////…".
TEST(LaunchUris, FromTheRootFolderArgumentsBecomeTheUrisGioMakesOfThem) {
  for (const char* argument : {"notes.txt", "../../etc", ".", "a/../b/", ""}) {
    EXPECT_EQ(uri_for_launch_argument(argument, "/"), as_gio_makes_it(argument, "/")) << argument;
  }
}

TEST(LaunchUris, AUriIsReadAsUtf8AsTheApplicationReadsUrlsSoTheBusTakesIt) {
  const struct {
    const char* what;
    std::string argument;
    std::string uri;
  } cases[] = {
      {"UTF-8 kept", "mailto:é€𝄞@example.com", "mailto:é€𝄞@example.com"},
      {"a Latin-1 byte", "mailto:caf\xe9@x", "mailto:caf\uFFFD@x"},
      {"an overlong slash", "mailto:\xc0\xaf", "mailto:\uFFFD\uFFFD"},
      {"a sequence cut short at the end", "mailto:ab\xe2\x82", "mailto:ab\uFFFD"},
  };
  for (const auto& c : cases) {
    const std::string uri = uri_for_launch_argument(c.argument, "/");
    EXPECT_EQ(uri, c.uri) << c.what;
    EXPECT_TRUE(g_utf8_validate(uri.c_str(), -1, nullptr)) << c.what;
  }
  // A path is escaped byte by byte, as GIO does.
  EXPECT_EQ(uri_for_launch_argument("caf\xe9", "/tmp"), as_gio_makes_it("caf\xe9", "/tmp"));
}

}  // namespace
}  // namespace zelto::launch
