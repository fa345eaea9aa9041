// domain to ASCII in both of its modes. The URL parser only uses the lenient one (beStrict false),
// which the conformance suites cover; the strict one adds STD3 rules and DNS length checks.
#include "url/host.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelto::url {
namespace {

struct DomainCase {
  const char* what;
  std::string domain;
  std::optional<std::string> lenient;  // nullopt: failure
  std::optional<std::string> strict;
};

TEST(DomainToAscii, LenientAndStrict) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  const DomainCase cases[] = {
      {"ASCII is lower-cased", "Mail.Example.COM", "mail.example.com", "mail.example.com"},
      {"non-ASCII becomes punycode",
       "B\xC3\xBC"
       "cher.example",
       "xn--bcher-kva.example", "xn--bcher-kva.example"},
      {"nontransitional: sharp s kept", "fa\xC3\x9F.de", "xn--fa-hia.de", "xn--fa-hia.de"},
      {"underscore only breaks STD3 rules", "a_b.example", "a_b.example", std::nullopt},
      {"63-octet label", label63 + ".example", label63 + ".example", label63 + ".example"},
      {"64-octet label only breaks DNS length", label64 + ".example", label64 + ".example",
       std::nullopt},
      {"empty label only breaks DNS length", "a..example", "a..example", std::nullopt},
      {"empty domain", "", std::nullopt, std::nullopt},
      {"forbidden domain code point", "a<b.example", std::nullopt, std::nullopt},
      {"invalid punycode in ASCII input is kept", "xn--a.example", "xn--a.example", std::nullopt},
      {"hyphens are not checked", "-a-.example", "-a-.example", "-a-.example"},
      {"a joiner outside its context",
       "a\xE2\x80\x8D"
       "b.example",
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto lenient = domain_to_ascii(c.domain, false);
    const auto strict = domain_to_ascii(c.domain, true);
    EXPECT_EQ(lenient ? std::optional(*lenient) : std::nullopt, c.lenient)
        << c.what << " (lenient)";
    EXPECT_EQ(strict ? std::optional(*strict) : std::nullopt, c.strict) << c.what << " (strict)";
  }
}

TEST(DomainToAscii, NamesItsFailures) {
  EXPECT_EQ(domain_to_ascii("", false).error(), ParseError::DomainToAscii);
  EXPECT_EQ(domain_to_ascii("a%b", false).error(), ParseError::DomainInvalidCodePoint);
  EXPECT_EQ(domain_to_ascii("\xE2\x80\x8D", false).error(), ParseError::DomainToAscii);
}

}  // namespace
}  // namespace zelto::url
