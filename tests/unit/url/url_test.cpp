// The URL API around the parser: query pairs, why parsing fails, record accessors, equality, and
// how ill-formed UTF-8 input is read. Conformance with the Standard as a whole is in
// tests/conformance.
#include "url/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/form_urlencoded.h"

namespace zelto::url {
namespace {

Url parse_or_fail(std::string_view text) {
  auto url = parse(text);
  if (!url) {
    ADD_FAILURE() << "cannot parse " << text << ": " << name(url.error());
    return *parse("about:blank");
  }
  return std::move(*url);
}

struct AppendCase {
  const char* what;
  std::string url;
  std::string name;
  std::string value;
  std::string expected_href;
};

TEST(AppendQueryPair, AppendsOneEncodedPair) {
  const AppendCase cases[] = {
      {"the service address with a mail link", "https://mail.zelto.com/", "mailto",
       "mailto:?subject=Hi%20there",
       "https://mail.zelto.com/?mailto=mailto%3A%3Fsubject%3DHi%2520there"},
      {"an empty query gets no leading &", "https://h.example/?", "a", "b",
       "https://h.example/?a=b"},
      {"a query with text gets &", "https://h.example/?x=1", "a", "b",
       "https://h.example/?x=1&a=b"},
      {"the fragment stays after the query", "https://h.example/p#top", "a b", "c~",
       "https://h.example/p?a+b=c%7E#top"},
      {"a URL with an opaque path", "mailto:someone@example.com", "cc", "x@example.com",
       "mailto:someone@example.com?cc=x%40example.com"},
      {"empty name and value", "https://h.example/", "", "", "https://h.example/?="},
      // The query goes back through the search setter: what is in it must come out as it was.
      {"escapes in the query kept as written", "https://h.example/?q=%41%zz+1", "a", "b",
       "https://h.example/?q=%41%zz+1&a=b"},
      {"a non-special URL's query keeps its quote", "foo://h.example/?it's", "a", "b",
       "foo://h.example/?it's&a=b"},
      // Found by fuzzing: the search setter drops one leading "?", and took the query's own.
      {"a query that starts with a question mark keeps it", "https://h.example/??x", "a", "b",
       "https://h.example/??x&a=b"},
      {"a query of a question mark alone keeps it", "mailto:x@example.com??", "a", "b",
       "mailto:x@example.com??&a=b"},
  };
  for (const auto& c : cases) {
    Url url = parse_or_fail(c.url);
    url.append_query_pair(c.name, c.value);
    EXPECT_EQ(url.href(), c.expected_href) << c.what;
    // The result is a URL as the parser would make it from its own text.
    EXPECT_EQ(parse_or_fail(url.href()), url) << c.what;
  }
}

TEST(AppendQueryPair, PageDecodesTheLinkUnchanged) {
  const char* const links[] = {
      "mailto:someone@example.com",
      "mailto:?subject=Hi%20there&body=1+1%3D2",
      "mailto:a@b.example?subject=%C3%A9t%C3%A9#frag",
  };
  for (const char* text : links) {
    const Url link = parse_or_fail(text);
    Url address = parse_or_fail("https://mail.zelto.com/");
    address.append_query_pair("mailto", link.href());
    const auto pairs = form_urlencoded_parse(address.query().value_or(""));
    ASSERT_EQ(pairs.size(), 1u) << address.href();
    EXPECT_EQ(pairs[0].first, "mailto");
    EXPECT_EQ(pairs[0].second, link.href());
  }
}

// ada reports failure without a reason; parse() tells apart only a relative reference without a
// usable base. The input with a special scheme and nothing after it is there because a special
// placeholder base would have resolved it as relative.
TEST(Parse, NamesWhyItFails) {
  constexpr std::string_view kNoBase = "missing-scheme-non-relative-URL";
  constexpr std::string_view kInvalid = "invalid URL";
  const std::pair<std::string, std::string_view> cases[] = {
      {"", kNoBase},
      {"no-scheme", kNoBase},
      {"//h.example/path", kNoBase},
      {"?query", kNoBase},
      {"https:", kInvalid},
      {"http://", kInvalid},
      {"http://user@/", kInvalid},
      {"http://h.example:65536/", kInvalid},
      {"http://h.example:12a/", kInvalid},
      {"http://[::1/", kInvalid},
      {"http://[1:2:3:4:5:6:7:8:9]/", kInvalid},
      {"http://[::1.2.3.256]/", kInvalid},
      {"http://1.2.3.4.5/", kInvalid},
      {"http://1.256.3.4/", kInvalid},
      {"http://a%3Cb/", kInvalid},
      {"http://%C2%AD/", kInvalid},  // maps to nothing: an empty domain
      {"http://xn--a.\xC3\x9F/", kInvalid},
      {"foo://a<b/", kInvalid},
      {"//a b/", kInvalid},  // relative, but no base would make it parse
      {"mail zelto.com", kNoBase},
  };
  for (const auto& [input, expected] : cases) {
    const auto url = parse(input);
    ASSERT_FALSE(url.has_value()) << input << " parsed to " << url->href();
    EXPECT_EQ(name(url.error()), expected) << "input: " << input;
  }
}

TEST(Parse, RelativeInputNeedsAUsableBase) {
  const Url opaque = parse_or_fail("mailto:someone@example.com");
  const auto relative = parse("other", &opaque);
  ASSERT_FALSE(relative.has_value());
  EXPECT_EQ(name(relative.error()), "missing-scheme-non-relative-URL");
  const auto fragment = parse("#top", &opaque);
  ASSERT_TRUE(fragment.has_value());
  EXPECT_EQ(fragment->href(), "mailto:someone@example.com#top");
}

// Found by fuzzing: ada marked the path opaque when a drive letter replaced a file: base's path,
// so the URL then took no relative reference as a base.
TEST(Parse, ADriveLetterAgainstAFileBaseLeavesAPathOfSegments) {
  for (const char* base_text : {"file://host/dir/file", "file:///dir/file"}) {
    const Url base = parse_or_fail(base_text);
    const auto drive = parse("C|", &base);
    ASSERT_TRUE(drive.has_value()) << base_text;
    EXPECT_FALSE(drive->has_opaque_path()) << drive->href();
    const auto below = parse("x", &*drive);
    ASSERT_TRUE(below.has_value()) << drive->href() << ": " << name(below.error());
    EXPECT_EQ(below->href(), drive->href() + "/x");
  }
}

struct RecordCase {
  std::string input;
  std::string_view scheme;
  std::optional<std::string> serialized_host;
  std::optional<std::string> query;
  bool opaque_path;
};

TEST(Url, ExposesRecordFields) {
  const RecordCase cases[] = {
      {"HTTPS://Example.COM:8443/a", "https", "example.com", std::nullopt, false},
      {"http://h.example/?", "http", "h.example", "", false},  // an empty query is not null
      {"http://h.example/?a=1#?b", "http", "h.example", "a=1", false},
      {"file:///etc/hosts", "file", "", std::nullopt, false},  // the empty host
      {"file://localhost/etc", "file", "", std::nullopt, false},
      {"http://[0:0::1]/", "http", "[::1]", std::nullopt, false},
      {"http://0x7f.1/", "http", "127.0.0.1", std::nullopt, false},
      {"http://B\xC3\xBC"
       "cher.example/",
       "http", "xn--bcher-kva.example", std::nullopt, false},
      {"mailto:someone@example.com?subject=Hi", "mailto", std::nullopt, "subject=Hi", true},
      {"foo:/no/host", "foo", std::nullopt, std::nullopt, false},  // null host
      {"web+demo:/.//not-a-host/", "web+demo", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Url url = parse_or_fail(c.input);
    EXPECT_EQ(url.scheme(), c.scheme) << c.input;
    EXPECT_EQ(url.serialized_host(), c.serialized_host) << c.input;
    EXPECT_EQ(url.query(), c.query) << c.input;
    EXPECT_EQ(url.has_opaque_path(), c.opaque_path) << c.input;
  }
}

TEST(Url, EqualWhenHrefsAreEqual) {
  EXPECT_EQ(parse_or_fail("HTTP://H.example:80/a/../b"), parse_or_fail("http://h.example/b"));
  EXPECT_NE(parse_or_fail("http://h.example/#a"), parse_or_fail("http://h.example/#b"));
  EXPECT_NE(parse_or_fail("http://h.example/?"), parse_or_fail("http://h.example/"));
}

// The parser reads ill-formed UTF-8 the way a conversion to scalar values would: each maximal
// ill-formed subsequence becomes one U+FFFD (percent-encoded as %EF%BF%BD).
TEST(Parse, ReadsIllFormedUtf8AsReplacementCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://h.example/\xFF", "http://h.example/%EF%BF%BD"},
      {"http://h.example/\xE2\x82", "http://h.example/%EF%BF%BD"},  // truncated sequence
      {"http://h.example/\xED\xA0\x80",  // an encoded surrogate: three errors
       "http://h.example/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"http://h.example/?\xC0\xAF", "http://h.example/?%EF%BF%BD%EF%BF%BD"},  // overlong
      {"http://h.example/#\xF4\x90\x80\x80",                                   // above U+10FFFF
       "http://h.example/#%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(parse_or_fail(input).href(), expected);
  }
  EXPECT_FALSE(parse("http://\xFF/").has_value()) << "U+FFFD is not allowed in a domain";
}

}  // namespace
}  // namespace zelto::url
