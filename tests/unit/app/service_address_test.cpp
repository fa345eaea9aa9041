#include <gtest/gtest.h>

#include <string>

#include "config/build_settings.h"
#include "fake_runtime.h"
#include "lib/app_url.h"
#include "url/form_urlencoded.h"

namespace zelto {
namespace {

using testing::parse_or_die;

const std::string kServiceAddress = "https://" + std::string(config::kServiceHost) + "/";

TEST(AppUrl, WithoutLinkIsThePlainServiceAddress) {
  const url::Url address = app_url();
  EXPECT_EQ(address.href(), kServiceAddress);
  EXPECT_EQ(address.search(), "");
  EXPECT_EQ(address, app_url()) << "equal arguments give equal results";
}

struct LinkCase {
  const char* name;
  const char* link;
  const char* encoded;  // what follows "?mailto="

  friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.link; }
};

class AppUrlWithLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(AppUrlWithLink, CarriesTheWholeLinkInOneFormEncodedPair) {
  const url::Url link = parse_or_die(GetParam().link);
  const url::Url address = app_url(&link);

  EXPECT_EQ(address.href(), kServiceAddress + "?mailto=" + GetParam().encoded);
  EXPECT_EQ(address.hash(), "") << "a fragment of the link stays inside the value";

  // The page's side of the contract: decoding the query gives back the link's text exactly.
  const auto pairs = url::form_urlencoded_parse(address.search().substr(1));
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first, "mailto");
  EXPECT_EQ(pairs[0].second, link.href());
}

INSTANTIATE_TEST_SUITE_P(
    Links, AppUrlWithLink,
    ::testing::Values(LinkCase{"WorkedExample", "mailto:?subject=Hi%20there",
                               "mailto%3A%3Fsubject%3DHi%2520there"},
                      LinkCase{"Address", "mailto:ann@example.com", "mailto%3Aann%40example.com"},
                      LinkCase{"ReservedCharacters", "mailto:a@b.c?subject=1+1=2&body=50%25",
                               "mailto%3Aa%40b.c%3Fsubject%3D1%2B1%3D2%26body%3D50%2525"},
                      LinkCase{"StarKeptTildeEncoded", "mailto:a*b~c@d.e",
                               "mailto%3Aa*b%7Ec%40d.e"},
                      LinkCase{"SpaceAsPlus", "mailto:a b@c.d", "mailto%3Aa+b%40c.d"},
                      LinkCase{"Fragment", "mailto:a@b.c#frag", "mailto%3Aa%40b.c%23frag"},
                      LinkCase{"NonAscii", "mailto:a@b.c?subject=\xC3\xA9",
                               "mailto%3Aa%40b.c%3Fsubject%3D%25C3%25A9"},
                      LinkCase{"UpperCaseSchemeLowered", "MAILTO:x@y.z", "mailto%3Ax%40y.z"},
                      LinkCase{"SchemeNotChecked", "https://example.com/a?b=c",
                               "https%3A%2F%2Fexample.com%2Fa%3Fb%3Dc"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace zelto
