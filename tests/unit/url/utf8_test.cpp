// Reading bytes as UTF-8: the well-formedness check against the decoder, which it must agree with
// (the URL parser decodes only what the check rejects).
#include "url/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::url {
namespace {

TEST(IsWellFormedUtf8, ByTheTable) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ASCII\x7F", true},
      {"\xC3\xA9", true},                   // U+00E9
      {"\xE2\x82\xAC", true},               // U+20AC
      {"\xEF\xBB\xBF", true},               // a byte order mark
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF
      {"\x80", false},                      // a lone continuation byte
      {"\xC0\xAF", false},                  // overlong "/"
      {"\xE0\x80\xAF", false},              // overlong, three bytes
      {"\xED\xA0\x80", false},              // a surrogate
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xF5\x80\x80\x80", false},          // no such lead byte
      {"\xE2\x82", false},                  // cut short
      {"a\xF0\x9F\x98", false},             // cut short at the end
      {std::string("\xC3\x00", 2), false},  // NUL is no continuation byte
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(is_well_formed_utf8(bytes), expected) << testing::PrintToString(bytes);
  }
}

// Every string of up to four bytes drawn from the bytes at the edges of the table's ranges:
// well-formed exactly when the decoder gives it back unchanged.
TEST(IsWellFormedUtf8, AgreesWithTheDecoder) {
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::string bytes;
  const auto check_all = [&](auto& self, std::size_t length) -> void {
    EXPECT_EQ(is_well_formed_utf8(bytes), utf8_decode_without_bom(bytes) == bytes)
        << testing::PrintToString(bytes);
    if (length == 4)
      return;
    for (const unsigned char byte : edges) {
      bytes.push_back(static_cast<char>(byte));
      self(self, length + 1);
      bytes.pop_back();
    }
  };
  check_all(check_all, 0);
}

}  // namespace
}  // namespace zelto::url
