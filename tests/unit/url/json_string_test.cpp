// JSON string literals for handing text to scripts.
#include "url/json_string.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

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

// A JSON reader takes each literal whole, as one string, and gets the text back: a literal that
// ended early would leave the rest of the text behind it, which the reader refuses.
TEST(JsonStringLiteral, HostileTextCannotEndTheLiteralEarly) {
  const std::string cases[] = {
      R"("</script><script>alert(1)</script>)",
      R"(");alert(1);(")",
      R"(\")",
      R"(\\")",
      R"(a\)",
      R"(\u0022)",
      "\"\n\"",
      std::string("nul\0inside", 10),
      "\xE2\x80\xA8 line separators \xE2\x80\xA9",
  };
  for (const std::string& input : cases) {
    const std::string literal = json_string_literal(input);
    std::string read_back;
    EXPECT_NO_THROW(read_back = nlohmann::json::parse(literal).get<std::string>())
        << "literal: " << literal;
    EXPECT_EQ(read_back, input) << "literal: " << literal;
  }
  EXPECT_EQ(json_string_literal(R"("</script><script>alert(1)</script>)"),
            R"("\"</script><script>alert(1)</script>")");
}

}  // namespace
}  // namespace zelto::url
