/*
 * Exercises the decisions a download needs from its response headers: whether it is an attachment,
 * whether its length can be compared with the bytes received, whether it was cut short, and which
 * file name it gets. An absent header is passed as an empty optional, which the tables keep apart
 * from a header with empty text. The tests are tables of pure calls with no shared state, so a new
 * case is one more row.
 */
#include "shell/download_response.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto::shell {
namespace {

using Header = std::optional<std::string_view>;

TEST(DownloadResponse, AttachmentIsTheDispositionTypeAlone) {
  struct Case {
    Header header;
    bool attachment;
  };
  // The type is the text before the first semicolon, trimmed and compared without regard to case:
  // " \tattachment \t; filename=a.pdf" gives "attachment". It has to match whole, so "attachments"
  // fails, and the word inside a parameter does not count.
  const Case cases[] = {
      {std::nullopt, false},
      {"attachment", true},
      {"ATTACHMENT", true},
      {"Attachment; filename=\"a.pdf\"", true},
      {" \tattachment \t; filename=a.pdf", true},
      {"attachment;;;=broken", true},  // parameters that do not parse still make an attachment
      {"inline", false},
      {"inline; filename=attachment", false},
      {"", false},
      {" \t", false},
      {";attachment", false},
      {"attachments", false},
      {"attach ment", false},
      {"form-data; name=attachment", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_attachment(c.header), c.attachment) << (c.header ? *c.header : "(none)");
}

TEST(DownloadResponse, LengthComparesOnlyWithABodySentAsItIs) {
  struct Case {
    Header encoding;
    bool unencoded;
  };
  // A missing, blank or "identity" encoding means the body arrives as it is. A list that includes
  // gzip does not, even when identity stands in it.
  const Case cases[] = {
      {std::nullopt, true},      {"", true},         {" ", true},
      {"identity", true},        {"Identity", true}, {" identity\t", true},
      {"gzip", false},           {"GZIP", false},    {"br", false},
      {"identity, gzip", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sent_unencoded(c.encoding), c.unencoded) << (c.encoding ? *c.encoding : "(none)");
}

TEST(DownloadResponse, CutShortOnlyWhenAnUnencodedBodyFellShortOfItsLength) {
  struct Case {
    const char* what;
    std::int64_t length;
    Header encoding;
    std::uintmax_t received;
    bool cut;
  };
  // With a length of 100, 99 bytes received is cut short but 101 is not. A length of -1 stands for
  // unknown and never counts as cut. With gzip, 10 of 100 is accepted, since the length counts
  // encoded bytes and the received count does not.
  const Case cases[] = {
      {"arrived whole", 100, std::nullopt, 100, false},
      {"one byte missing", 100, std::nullopt, 99, true},
      {"nothing arrived", 100, "identity", 0, true},
      {"more than announced", 100, std::nullopt, 101, false},
      {"unknown length", -1, std::nullopt, 0, false},
      {"length zero", 0, std::nullopt, 0, false},
      {"compressed: the length counts other bytes", 100, "gzip", 10, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cut_short(c.length, c.encoding, c.received), c.cut) << c.what;
}

TEST(DownloadResponse, FileNamePrefersTheServerThenTheLinkThenTheEngine) {
  struct Case {
    const char* what;
    std::string_view suggestion;
    bool server_named_it;
    Header proposed;
    std::string name;
  };
  // The two fallbacks differ: "..." is stripped to nothing and yields the suggestion "x", whereas
  // "" and "dir/", which have no last component, yield "download". The NUL case passes its length
  // of 7 explicitly, because a view made from the bare literal would end at the NUL.
  const Case cases[] = {
      {"no proposal", "report.pdf", false, std::nullopt, "report.pdf"},
      {"the server's name wins", "from-server.pdf", true, "mine.pdf", "from-server.pdf"},
      {"the link's name", "x", false, "mine.pdf", "mine.pdf"},
      {"directories stripped", "x", false, "../../etc/passwd", "passwd"},
      {"leading dots and spaces stripped", "x", false, " ..hidden", "hidden"},
      {"dots alone fall back", "x", false, "...", "x"},
      {"a path ending in a slash", "x", false, "dir/", "download"},
      {"an empty proposal", "x", false, "", "download"},
      {"a NUL inside", "x", false, std::string_view("a\0b.txt", 7), "ab.txt"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(download_file_name(c.suggestion, c.server_named_it, c.proposed), c.name) << c.what;
}

TEST(DownloadResponse, TrimsOnlyHttpWhitespace) {
  EXPECT_EQ(trim_http_whitespace(" \t a b \t "), "a b");
  // Line breaks are not trimmed, so a carriage return or newline stays part of the value.
  EXPECT_EQ(trim_http_whitespace("\na\r"), "\na\r");
  EXPECT_EQ(trim_http_whitespace(" \t "), "");
  EXPECT_EQ(trim_http_whitespace(""), "");
}

}  // namespace
}  // namespace zelto::shell
