// Runs every vector of WPT's urltestdata.json through zelto::url::parse() and compares every
// field the vector gives.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "url/form_urlencoded.h"
#include "url/url.h"
#include "wpt_data.h"

namespace zelto::test {
namespace {

struct UrlVector {
  std::size_t index = 0;
  std::string input;
  std::optional<std::string> base;
  bool failure = false;
  // The expected URL API values, in the data's order; absent ones are not in the vector.
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<std::string> search_params;

  friend void PrintTo(const UrlVector& vector, std::ostream* os) {
    *os << "#" << vector.index << " \"" << vector.input << "\"";
  }
};

WptVectors<UrlVector> load_url_vectors() {
  static const char* const kFieldNames[] = {"href",     "origin", "protocol", "username",
                                            "password", "host",   "hostname", "port",
                                            "pathname", "search", "hash"};
  return read_wpt_vectors<UrlVector>(
      "urltestdata.json",
      [](std::vector<UrlVector>& vectors, std::size_t index, const nlohmann::json& item) {
        UrlVector vector;
        vector.index = index;
        vector.input = item.at("input").get<std::string>();
        if (const auto base = item.find("base"); base != item.end() && !base->is_null())
          vector.base = base->get<std::string>();
        vector.failure = item.value("failure", false);
        for (const char* name : kFieldNames) {
          if (const auto value = item.find(name); value != item.end())
            vector.fields.emplace_back(name, value->get<std::string>());
        }
        if (const auto params = item.find("searchParams"); params != item.end())
          vector.search_params = params->get<std::string>();
        vectors.push_back(std::move(vector));
      });
}

std::string field_of(const url::Url& url, std::string_view name) {
  if (name == "href")
    return url.href();
  if (name == "origin")
    return url.origin();
  if (name == "protocol")
    return url.protocol();
  if (name == "username")
    return url.username();
  if (name == "password")
    return url.password();
  if (name == "host")
    return url.host();
  if (name == "hostname")
    return url.hostname();
  if (name == "port")
    return url.port();
  if (name == "pathname")
    return url.pathname();
  if (name == "search")
    return url.search();
  if (name == "hash")
    return url.hash();
  ADD_FAILURE() << "unknown field " << name;
  return {};
}

class UrlTestData : public testing::TestWithParam<UrlVector> {};

TEST_P(UrlTestData, ParsesAsExpected) {
  const UrlVector& vector = GetParam();
  SCOPED_TRACE("input: " + vector.input + (vector.base ? "  base: " + *vector.base : ""));

  std::optional<url::Url> base;
  if (vector.base) {
    const HeapCopy base_text(*vector.base);
    auto parsed_base = url::parse(base_text.view());
    // A base that does not parse makes the whole parse fail, as `new URL(input, base)` does.
    if (!parsed_base) {
      EXPECT_TRUE(vector.failure) << "the base failed with " << url::name(parsed_base.error());
      return;
    }
    base = std::move(*parsed_base);
  }

  const HeapCopy input(vector.input);
  const auto url = url::parse(input.view(), base ? &*base : nullptr);
  if (vector.failure) {
    EXPECT_FALSE(url.has_value()) << "parsed to " << url->href();
    return;
  }
  ASSERT_TRUE(url.has_value()) << "failed with " << url::name(url.error());

  for (const auto& [name, expected] : vector.fields) {
    EXPECT_EQ(field_of(*url, name), expected) << "field " << name;
  }
  if (vector.search_params) {
    // URLSearchParams built from the query, serialized again.
    const auto pairs = url::form_urlencoded_parse(url->query().value_or(""));
    EXPECT_EQ(url::form_urlencoded_serialize(pairs), *vector.search_params) << "searchParams";
  }

  // Invariant: a URL's serialization parses back to the same URL.
  const HeapCopy href(url->href());
  const auto reparsed = url::parse(href.view());
  ASSERT_TRUE(reparsed.has_value()) << "href does not parse: " << url::name(reparsed.error());
  EXPECT_EQ(reparsed->href(), url->href());
}

std::string name_of(const testing::TestParamInfo<UrlVector>& param_info) {
  return vector_test_name(param_info.param.index, param_info.param.input);
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData, testing::ValuesIn(load_url_vectors().vectors), name_of);

TEST(UrlTestDataFile, IsRead) {
  const auto loaded = load_url_vectors();
  EXPECT_EQ(loaded.error, "");
  EXPECT_FALSE(loaded.vectors.empty());
}

}  // namespace
}  // namespace zelto::test
