// Runs WPT's toascii.json and IdnaTestV2.json: each input as the host of "https://" + input +
// "/x", as WPT does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "url/url.h"
#include "wpt_data.h"

namespace zelto::test {
namespace {

struct ToAsciiVector {
  std::string file;
  std::size_t index = 0;
  std::string input;
  std::optional<std::string> output;  // nullopt: must fail
  std::string comment;

  friend void PrintTo(const ToAsciiVector& vector, std::ostream* os) {
    *os << vector.file << " #" << vector.index << " \"" << vector.input << "\"";
  }
};

WptVectors<ToAsciiVector> load_to_ascii_vectors(std::string_view file) {
  return read_wpt_vectors<ToAsciiVector>(file, [&](std::vector<ToAsciiVector>& vectors,
                                                   std::size_t index, const nlohmann::json& item) {
    ToAsciiVector vector;
    vector.file = std::string(file);
    vector.index = index;
    vector.input = item.at("input").get<std::string>();
    if (const auto& output = item.at("output"); !output.is_null())
      vector.output = output.get<std::string>();
    vector.comment = item.value("comment", "");
    // WPT skips the empty input too: "https:///x" has no host to test, and the URL Standard's
    // domain to ASCII fails where UTS #46 ToASCII (what the vector records) gives "".
    if (!vector.input.empty())
      vectors.push_back(std::move(vector));
  });
}

// Vectors that ada gets wrong, each with the reason, checked by hand. A listed vector's test is
// skipped while it fails and fails (asking to be taken off this list) once it passes. None today:
// the ada in third_party/ada (see its VERSION) carries IDNA tables of the Unicode version the data
// was made from. A refresh of ada or of the data that brings a real gap adds it here.
struct KnownGap {
  std::string_view file;
  std::size_t index;  // position in the file's top-level array
  std::string_view input;
  std::string_view reason;
};
constexpr std::array<KnownGap, 0> kKnownGaps{};

const KnownGap* find_known_gap(const ToAsciiVector& vector) {
  const auto it = std::ranges::find_if(kKnownGaps, [&](const KnownGap& gap) {
    return gap.file == vector.file && gap.index == vector.index && gap.input == vector.input;
  });
  return it == kKnownGaps.end() ? nullptr : &*it;
}

// Returns a description of every way the vector's expectation is not met; empty when all hold.
std::vector<std::string> mismatches(const ToAsciiVector& vector) {
  std::vector<std::string> problems;
  const std::string text = "https://" + vector.input + "/x";
  const HeapCopy input(text);
  const auto url = url::parse(input.view());
  if (!vector.output) {
    if (url)
      problems.push_back("URL parsed, host " + url->hostname() + "; expected failure");
  } else if (!url) {
    problems.push_back("URL failed with " + std::string(url::name(url.error())) +
                       "; expected host " + *vector.output);
  } else {
    if (url->host() != *vector.output)
      problems.push_back("host " + url->host());
    if (url->hostname() != *vector.output)
      problems.push_back("hostname " + url->hostname());
    if (url->pathname() != "/x")
      problems.push_back("pathname " + url->pathname());
    if (url->href() != "https://" + *vector.output + "/x")
      problems.push_back("href " + url->href());
  }

  return problems;
}

class ToAscii : public testing::TestWithParam<ToAsciiVector> {};

TEST_P(ToAscii, MatchesExpectedHost) {
  const ToAsciiVector& vector = GetParam();
  SCOPED_TRACE("input: " + vector.input + "  expected: " + vector.output.value_or("failure") +
               (vector.comment.empty() ? "" : "  (" + vector.comment + ")"));
  const std::vector<std::string> problems = mismatches(vector);
  if (const KnownGap* gap = find_known_gap(vector)) {
    if (!problems.empty())
      GTEST_SKIP() << "known gap: " << gap->reason;
    FAIL() << "listed as a known gap (" << gap->reason << ") but passes now; remove it";
  }
  for (const std::string& problem : problems)
    ADD_FAILURE() << problem;
}

std::string name_of(const testing::TestParamInfo<ToAsciiVector>& info) {
  return vector_test_name(info.param.index, info.param.input);
}

INSTANTIATE_TEST_SUITE_P(WptToAscii, ToAscii,
                         testing::ValuesIn(load_to_ascii_vectors("toascii.json").vectors), name_of);
INSTANTIATE_TEST_SUITE_P(WptIdnaTestV2, ToAscii,
                         testing::ValuesIn(load_to_ascii_vectors("IdnaTestV2.json").vectors),
                         name_of);

TEST(ToAsciiDataFiles, AreRead) {
  for (const std::string_view file : {"toascii.json", "IdnaTestV2.json"}) {
    const auto loaded = load_to_ascii_vectors(file);
    EXPECT_EQ(loaded.error, "");
    EXPECT_FALSE(loaded.vectors.empty()) << file;
  }
}

}  // namespace
}  // namespace zelto::test
