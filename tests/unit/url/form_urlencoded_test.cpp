// application/x-www-form-urlencoded: the byte serializer's table, and the parser as its inverse.
#include "url/form_urlencoded.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zelto::url {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

struct EncodeCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(FormUrlencode, EncodesByTheTable) {
  const EncodeCase cases[] = {
      {"a mail link as a value (the worked example)", "mailto:?subject=Hi%20there",
       "mailto%3A%3Fsubject%3DHi%2520there"},
      {"letters and digits unchanged", "AZaz09", "AZaz09"},
      {"the four kept punctuation characters", "*-._", "*-._"},
      {"tilde encoded", "~", "%7E"},
      {"space as plus", "a b", "a+b"},
      {"plus and percent encoded, so they decode back", "+%", "%2B%25"},
      {"a fragment stays inside the value", "mailto:a@b.example#fragment",
       "mailto%3Aa%40b.example%23fragment"},
      {"pair delimiters encoded", "&=", "%26%3D"},
      {"characters the component set keeps", "!'()", "%21%27%28%29"},
      {"controls and DEL, upper-case hex", std::string("\x00\x1f\x7f", 3), "%00%1F%7F"},
      {"each byte of a non-ASCII character on its own", "\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form_urlencode(c.input), c.expected) << c.what;
  }
}

// Every byte value against the table as written: ASCII letters, digits, "*", "-", ".", "_"
// unchanged; space as "+"; everything else as "%" and two upper-case hex digits.
TEST(FormUrlencode, EveryByteFollowsTheTable) {
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    const bool kept = (value >= 'A' && value <= 'Z') || (value >= 'a' && value <= 'z') ||
                      (value >= '0' && value <= '9') || value == '*' || value == '-' ||
                      value == '.' || value == '_';
    std::string expected;
    if (kept) {
      expected = std::string(1, byte);
    } else if (value == ' ') {
      expected = "+";
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      expected = {'%', kHex[value >> 4], kHex[value & 0xF]};
    }
    EXPECT_EQ(form_urlencode(std::string(1, byte)), expected) << "byte " << value;
  }
}

TEST(FormUrlencodedSerialize, JoinsPairsWithAmpersand) {
  EXPECT_EQ(form_urlencoded_serialize({}), "");
  EXPECT_EQ(form_urlencoded_serialize({{"a", "1"}}), "a=1");
  EXPECT_EQ(form_urlencoded_serialize({{"a b", "c&d"}, {"", ""}, {"e", "="}}), "a+b=c%26d&=&e=%3D");
}

TEST(FormUrlencodedParse, ReadsQueries) {
  const std::pair<std::string, Pairs> cases[] = {
      {"a=b&c=d", {{"a", "b"}, {"c", "d"}}},
      {"&&a&", {{"a", ""}}},       // empty pieces dropped, missing "=" gives ""
      {"a=b=c", {{"a", "b=c"}}},   // split on the first "=" only
      {"=x", {{"", "x"}}},         // empty name
      {"+%20+", {{"   ", ""}}},    // "+" and "%20" both a space
      {"%2B=%25", {{"+", "%"}}},   // encoded "+" and "%" are literal
      {"%zz%4", {{"%zz%4", ""}}},  // "%" without two hex digits kept
      {"%c3%a9=%E2%82%AC", {{"\xC3\xA9", "\xE2\x82\xAC"}}},  // bytes read as UTF-8, any hex case
      {"%FF", {{"\xEF\xBF\xBD", ""}}},                       // invalid UTF-8 to U+FFFD
      {"%EF%BB%BFx", {{"\xEF\xBB\xBFx", ""}}},               // a byte order mark is kept
      {"", {}},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(form_urlencoded_parse(input), expected) << "input: " << input;
  }
}

TEST(FormUrlencodedParse, GivesBackWhatWasSerialized) {
  const Pairs cases[] = {
      {{"mailto", "mailto:?subject=Hi%20there&body=1+1=2"}},
      {{"a b", "c+d"}, {"100%", "%zz%41"}},
      {{"=", "&"}, {"#", "?"}},
      {{"\xC3\xA9", "\xE2\x82\xAC\xF0\x9D\x84\x9E"}},
      {{"tabs\tand\nnewlines", "~*-._"}},
  };
  for (const Pairs& pairs : cases) {
    const std::string query = form_urlencoded_serialize(pairs);
    EXPECT_EQ(form_urlencoded_parse(query), pairs) << "query: " << query;
  }
}

}  // namespace
}  // namespace zelto::url
