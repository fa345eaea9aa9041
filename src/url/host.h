// Hosts of URLs: the host parser and serializer, IPv4 and IPv6 addresses, domain to ASCII.
// https://url.spec.whatwg.org/#hosts-(domains-and-ip-addresses)
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "url/parse_error.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#concept-ipv4
// "An IPv4 address is a 32-bit unsigned integer that identifies a network address."
struct Ipv4Address {
  std::uint32_t value = 0;
  friend bool operator==(const Ipv4Address&, const Ipv4Address&) = default;
};

// https://url.spec.whatwg.org/#concept-ipv6
// "An IPv6 address is a 128-bit unsigned integer that identifies a network address. For the
// purposes of this standard it is represented as a list of eight 16-bit unsigned integers, also
// known as IPv6 pieces."
struct Ipv6Address {
  std::array<std::uint16_t, 8> pieces{};
  friend bool operator==(const Ipv6Address&, const Ipv6Address&) = default;
};

// https://url.spec.whatwg.org/#concept-host
// "A host is a domain, an IP address, an opaque host, or an empty host."
// The string alternative holds a domain (special URLs: lower-case ASCII, never empty), an opaque
// host (non-special URLs: ASCII, percent-encoded) or the empty host (""); which one follows from
// the URL's scheme, exactly as in the Standard.
class Host {
 public:
  using Value = std::variant<Ipv4Address, Ipv6Address, std::string>;

  explicit Host(Value value) : m_value(std::move(value)) {}

  const Value& value() const { return m_value; }
  bool is_ipv4() const { return std::holds_alternative<Ipv4Address>(m_value); }
  bool is_ipv6() const { return std::holds_alternative<Ipv6Address>(m_value); }
  // https://url.spec.whatwg.org/#empty-host
  bool is_empty_host() const {
    const auto* text = std::get_if<std::string>(&m_value);
    return text != nullptr && text->empty();
  }

  friend bool operator==(const Host&, const Host&) = default;

 private:
  Value m_value;
};

enum class IsOpaque : bool { No, Yes };

// https://url.spec.whatwg.org/#concept-host-parser
// `input` is UTF-8. With IsOpaque::Yes (non-special URLs) the result is an IPv6 address or an
// opaque host; otherwise an IPv4 or IPv6 address or a domain.
std::expected<Host, ParseError> parse_host(std::string_view input, IsOpaque is_opaque);

// https://url.spec.whatwg.org/#concept-host-serializer
std::string serialize_host(const Host& host);

// https://url.spec.whatwg.org/#concept-domain-to-ascii
// `domain` is UTF-8. With be_strict false (what the URL parser uses) the result is never empty and
// holds no forbidden domain code point.
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain, bool be_strict);

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::expected<Ipv4Address, ParseError> parse_ipv4(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv6-parser
// `input` is the text between "[" and "]".
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input);

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<std::string, ParseError> parse_opaque_host(std::string_view input);

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(Ipv4Address address);

// https://url.spec.whatwg.org/#concept-ipv6-serializer
// Without the brackets.
std::string serialize_ipv6(const Ipv6Address& address);

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char32_t c);

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char32_t c);

}  // namespace zelto::url
