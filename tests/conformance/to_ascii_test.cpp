// Runs WPT's toascii.json and IdnaTestV2.json: each input as the host of "https://" + input +
// "/x" (as WPT does), and, where the URL parser would hand the input unchanged to domain to ASCII,
// through zelto::url::domain_to_ascii() directly as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"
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

// Cases that fail only because this machine's ICU (72, Unicode 15.0) implements the UTS #46
// mapping table of Unicode 15.0, and the data was made from a later one (Unicode 16.0 changed the
// status of the code points below; Unicode 17.0 assigned Extension J). Each was checked by hand:
// replacing the code point named in its reason by its newer mapping gives the expected host.
// The cases still run: each is reported as skipped while it fails as described, and fails (asking
// to be taken off this list) once it passes.
constexpr std::string_view kGeorgianCapitals =
    "U+10A0..U+10C5 Georgian capital letters were disallowed up to Unicode 15.1; Unicode 16.0 maps "
    "them to U+2D00..U+2D25";
constexpr std::string_view kCapitalSharpS =
    "U+1E9E LATIN CAPITAL LETTER SHARP S mapped to \"ss\" up to Unicode 15.1; Unicode 16.0 maps "
    "it to U+00DF";
constexpr std::string_view kPalochka =
    "U+04C0 CYRILLIC LETTER PALOCHKA was disallowed up to Unicode 15.1; Unicode 16.0 maps it to "
    "U+04CF";
constexpr std::string_view kReversedOneHundred =
    "U+2183 ROMAN NUMERAL REVERSED ONE HUNDRED was disallowed up to Unicode 15.1; Unicode 16.0 "
    "maps it to U+2184";
constexpr std::string_view kTurnedCapitalF =
    "U+2132 TURNED CAPITAL F was disallowed up to Unicode 15.1; Unicode 16.0 maps it to U+214E";
constexpr std::string_view kCjkCompatibilityIdeographs =
    "CJK compatibility ideographs U+2F868, U+2F874, U+2F91F, U+2F95F, U+2F9BF were disallowed up "
    "to Unicode 15.1; Unicode 16.0 maps them to their canonical decompositions";
constexpr std::string_view kNowIgnored =
    "U+115F, U+1160, U+17B4, U+180E, U+206B, U+FFA0, U+1D175 (default ignorable) were disallowed "
    "up to Unicode 15.1; Unicode 16.0 ignores them";
constexpr std::string_view kCjkExtensionJ =
    "U+32931 and U+32B9A are CJK Unified Ideographs Extension J, assigned in Unicode 17.0; "
    "unassigned, so disallowed, in Unicode 15.0";

struct KnownGap {
  std::string_view file;
  std::size_t index;  // position in the file's top-level array
  std::string_view input;
  std::string_view reason;
};
constexpr KnownGap kKnownGaps[] = {
    {"toascii.json", 65, "look\u180Eout.net", kNowIgnored},
    {"toascii.json", 73, "look\u206Bout.net", kNowIgnored},
    {"toascii.json", 80, "\u04C0.com", kPalochka},
    {"toascii.json", 81, "\U0002F868.com", kCjkCompatibilityIdeographs},
    {"toascii.json", 82, "\u2183.com", kReversedOneHundred},
    {"toascii.json", 86, "\u1E9E.com", kCapitalSharpS},
    {"toascii.json", 87, "\u1E9E.foo.com", kCapitalSharpS},
    {"IdnaTestV2.json", 66, "FA\u1E9E.de", kCapitalSharpS},
    {"IdnaTestV2.json", 67, "FA\u1E9E.DE", kCapitalSharpS},
    {"IdnaTestV2.json", 357, "\uF951\U0002F868\U0002F874\U0002F91F\U0002F95F\U0002F9BF",
     kCjkCompatibilityIdeographs},
    {"IdnaTestV2.json", 398, "=\u0338\u1899>\u0338.\u1109\u1169\u11BE-\u1874\u10A0",
     kGeorgianCapitals},
    {"IdnaTestV2.json", 399, "\u2260\u1899\u226F.\uC1A3-\u1874\u10A0", kGeorgianCapitals},
    {"IdnaTestV2.json", 525, "\U0001E925\U000E016E\uFF0E\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 526, "\U0001E925\U000E016E.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 528, "\U0001E903\U000E016E.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 532, "\U0001E903.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 535, "\U0001E903\U000E016E\uFF0E\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 538, "\U0001E925.\u1844\u10AE", kGeorgianCapitals},
    {"IdnaTestV2.json", 661, "\u00DF\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 662, "\u00DF\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 664, "SS\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 666, "Ss\u3002\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 669, "SS.\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 670, "Ss.\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 674, "SS\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 676, "Ss\uFF61\U000102F3\u10AC\u0FB8", kGeorgianCapitals},
    {"IdnaTestV2.json", 951, "\u10BA\U000102F8\U000E0104\u3002\U0001D7DD\uD7F6\u103A",
     kGeorgianCapitals},
    {"IdnaTestV2.json", 952, "\u10BA\U000102F8\U000E0104\u30025\uD7F6\u103A", kGeorgianCapitals},
    {"IdnaTestV2.json", 956, "\u10BA\U000102F8.5\uD7F6\u103A", kGeorgianCapitals},
    {"IdnaTestV2.json", 1072, "\uA846\u3002\u2183\u0FB5\uB1AE-", kReversedOneHundred},
    {"IdnaTestV2.json", 1073, "\uA846\u3002\u2183\u0FB5\u1102\u116A\u11C1-", kReversedOneHundred},
    {"IdnaTestV2.json", 1172, "\u2132\u17D2.=\u0338", kTurnedCapitalF},
    {"IdnaTestV2.json", 1173, "\u2132\u17D2.\u2260", kTurnedCapitalF},
    {"IdnaTestV2.json", 1280, "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\uB235", kPalochka},
    {"IdnaTestV2.json", 1281, "\uA9D0\u04C0\u1BAA\u08F6\uFF0E\u1102\u116F\u11BC", kPalochka},
    {"IdnaTestV2.json", 1282, "\uA9D0\u04C0\u1BAA\u08F6.\uB235", kPalochka},
    {"IdnaTestV2.json", 1283, "\uA9D0\u04C0\u1BAA\u08F6.\u1102\u116F\u11BC", kPalochka},
    {"IdnaTestV2.json", 1338, "\u3002\u3002\u10A3\u226F", kGeorgianCapitals},
    {"IdnaTestV2.json", 1339, "\u3002\u3002\u10A3>\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", 1380, "\u06B9\uFF0E\u1873\u115F", kNowIgnored},
    {"IdnaTestV2.json", 1381, "\u06B9.\u1873\u115F", kNowIgnored},
    {"IdnaTestV2.json", 1397, "SS\uAAF6\u18A5.\u22B6\u10C1\u10B6", kGeorgianCapitals},
    {"IdnaTestV2.json", 1398, "Ss\uAAF6\u18A5.\u22B6\u10C1\u2D16", kGeorgianCapitals},
    {"IdnaTestV2.json", 1559, "\u10BA.\u03A3", kGeorgianCapitals},
    {"IdnaTestV2.json", 1561, "\u10BA.\u03C2", kGeorgianCapitals},
    {"IdnaTestV2.json", 1563, "\u10BA.\u03C3", kGeorgianCapitals},
    {"IdnaTestV2.json", 1714, "\u10A1\u755D.<\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", 1715, "\u10A1\u755D.\u226E", kGeorgianCapitals},
    {"IdnaTestV2.json", 1760, "\U0001F57C\uFF0E\uFFA0", kNowIgnored},
    {"IdnaTestV2.json", 1761, "\U0001F57C.\u1160", kNowIgnored},
    {"IdnaTestV2.json", 1773, "\u03C2\u10C5\u3002\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", 1775, "\u03A3\u10C5\u3002\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", 1780, "\u03A3\u10C5.\u075A", kGeorgianCapitals},
    {"IdnaTestV2.json", 1793, "\U00010A57.\u10A9\u10B5", kGeorgianCapitals},
    {"IdnaTestV2.json", 1794, "\U00010A57.\u10A9\u2D15", kGeorgianCapitals},
    {"IdnaTestV2.json", 1825, "\U0003293120.\u97F3.\uA8661.", kCjkExtensionJ},
    {"IdnaTestV2.json", 1828, "\u10B5\u3002\u06F0\u226E\u00DF\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1829, "\u10B5\u3002\u06F0<\u0338\u00DF\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1832, "\u10B5\u3002\u06F0\u226ESS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1833, "\u10B5\u3002\u06F0<\u0338SS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1836, "\u10B5\u3002\u06F0\u226ESs\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1837, "\u10B5\u3002\u06F0<\u0338Ss\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1841, "\u10B5.\u06F0<\u0338SS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1842, "\u10B5.\u06F0\u226ESS\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1843, "\u10B5.\u06F0\u226ESs\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1844, "\u10B5.\u06F0<\u0338Ss\u0745", kGeorgianCapitals},
    {"IdnaTestV2.json", 1914, "\U00032B9A9\uA369\u17D3.ss", kCjkExtensionJ},
    {"IdnaTestV2.json", 1915, "\U00032B9A9\uA369\u17D3.SS", kCjkExtensionJ},
    {"IdnaTestV2.json", 1989, "\u10B6\u0366.", kGeorgianCapitals},
    {"IdnaTestV2.json", 1993, "\u08BB.\u10A3\U0001E012", kGeorgianCapitals},
    {"IdnaTestV2.json", 2031, "\u650C\uABED.\u1896-\u10B8", kGeorgianCapitals},
    {"IdnaTestV2.json", 2337, "\U0001F0B4\u10AB.\u226E", kGeorgianCapitals},
    {"IdnaTestV2.json", 2338, "\U0001F0B4\u10AB.<\u0338", kGeorgianCapitals},
    {"IdnaTestV2.json", 2435, "\U0001D175\u30029\U0001E008\u4B3A1.", kNowIgnored},
    {"IdnaTestV2.json", 2528, "\u17B4.\uCB87-", kNowIgnored},
    {"IdnaTestV2.json", 2529, "\u17B4.\u110D\u1170\u11AE-", kNowIgnored},
    {"IdnaTestV2.json", 2577, "\u10C1\u10B16\u0318\u3002\u00DF\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", 2579, "\u10C1\u10B16\u0318\u3002SS\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", 2581, "\u10C1\u2D116\u0318\u3002Ss\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", 2584, "\u10C1\u10B16\u0318.SS\u1B03", kGeorgianCapitals},
    {"IdnaTestV2.json", 2585, "\u10C1\u2D116\u0318.Ss\u1B03", kGeorgianCapitals},
};

const KnownGap* find_known_gap(const ToAsciiVector& vector) {
  const auto* it = std::ranges::find_if(kKnownGaps, [&](const KnownGap& gap) {
    return gap.file == vector.file && gap.index == vector.index && gap.input == vector.input;
  });
  return it == std::end(kKnownGaps) ? nullptr : it;
}

// Whether "https://" + input + "/x" hands `input` to domain to ASCII unchanged: nothing the URL
// parser strips (tab, newline), nothing that ends or splits the host or is percent-decoded first,
// and a result that is not read as an IPv4 address.
bool reaches_domain_to_ascii_unchanged(const ToAsciiVector& vector) {
  constexpr std::string_view kHostSyntax = "\t\n\r%/?#\\@:[]";
  if (vector.input.find_first_of(kHostSyntax) != std::string::npos)
    return false;
  return !(vector.output && url::ends_in_a_number(*vector.output));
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

  if (reaches_domain_to_ascii_unchanged(vector)) {
    const HeapCopy domain(vector.input);
    const auto ascii = url::domain_to_ascii(domain.view(), false);
    if (ascii && !vector.output) {
      problems.push_back("domain_to_ascii gave " + *ascii + "; expected failure");
    } else if (!ascii && vector.output) {
      problems.push_back("domain_to_ascii failed with " + std::string(url::name(ascii.error())));
    } else if (ascii && *ascii != *vector.output) {
      problems.push_back("domain_to_ascii gave " + *ascii);
    }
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
