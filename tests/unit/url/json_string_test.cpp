// JSON string literals for handing text to scripts.
#include "url/json_string.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace zelto::url {
namespace {

TEST(JsonStringLiteral, EscapesByTheTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"\b", R"("\b")"},
      {"\t", R"("\t")"},
      {"\n", R"("\n")"},
      {"\f", R"("\f")"},
      {"\r", R"("\r")"},
      {std::string(1, '\0'), R"("\u0000")"},
      {"\x01\x0b\x1a\x1f", R"("\u0001\u000b\u001a\u001f")"},  // lower-case hex
      {"/", R"("/")"},
      {"\x7f", "\"\x7f\""},
      {"\xC3\xA9", "\"\xC3\xA9\""},                                  // é
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},                  // U+1F600
      {"\xE2\x80\xA8\xE2\x80\xA9", "\"\xE2\x80\xA8\xE2\x80\xA9\""},  // U+2028, U+2029
      {"\xFF", "\"\xEF\xBF\xBD\""},                                  // ill-formed UTF-8 to U+FFFD
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(json_string_literal(input), expected) << "input: " << input;
  }
}

// The index of the quote that closes the literal opening at literal[0], reading escapes as JSON
// does; npos if it never closes.
std::size_t closing_quote(std::string_view literal) {
  for (std::size_t i = 1; i < literal.size(); ++i) {
    if (literal[i] == '\\') {
      ++i;
    } else if (literal[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

TEST(JsonStringLiteral, HostileTextCannotEndTheLiteralEarly) {
  const std::string cases[] = {
      R"("</script><script>alert(1)</script>)",
      R"(");alert(1);(")",
      R"(\")",
      R"(\\")",
      R"(a\)",
      R"(\u0022)",
      "\"\n\"",
  };
  for (const std::string& input : cases) {
    const std::string literal = json_string_literal(input);
    ASSERT_EQ(literal.front(), '"') << literal;
    EXPECT_EQ(closing_quote(literal), literal.size() - 1) << "literal: " << literal;
  }
  EXPECT_EQ(json_string_literal(R"("</script><script>alert(1)</script>)"),
            R"("\"</script><script>alert(1)</script>")");
}

}  // namespace
}  // namespace zelto::url
