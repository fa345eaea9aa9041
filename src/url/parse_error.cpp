#include "url/parse_error.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#validation-error-table
std::string_view name(ParseError error) {
  switch (error) {
    case ParseError::DomainToAscii:
      return "domain-to-ASCII";
    case ParseError::DomainInvalidCodePoint:
      return "domain-invalid-code-point";
    case ParseError::HostInvalidCodePoint:
      return "host-invalid-code-point";
    case ParseError::Ipv4TooManyParts:
      return "IPv4-too-many-parts";
    case ParseError::Ipv4NonNumericPart:
      return "IPv4-non-numeric-part";
    case ParseError::Ipv4OutOfRangePart:
      return "IPv4-out-of-range-part";
    case ParseError::Ipv6Unclosed:
      return "IPv6-unclosed";
    case ParseError::Ipv6InvalidCompression:
      return "IPv6-invalid-compression";
    case ParseError::Ipv6TooManyPieces:
      return "IPv6-too-many-pieces";
    case ParseError::Ipv6MultipleCompression:
      return "IPv6-multiple-compression";
    case ParseError::Ipv6InvalidCodePoint:
      return "IPv6-invalid-code-point";
    case ParseError::Ipv6TooFewPieces:
      return "IPv6-too-few-pieces";
    case ParseError::Ipv4InIpv6TooManyPieces:
      return "IPv4-in-IPv6-too-many-pieces";
    case ParseError::Ipv4InIpv6InvalidCodePoint:
      return "IPv4-in-IPv6-invalid-code-point";
    case ParseError::Ipv4InIpv6OutOfRangePart:
      return "IPv4-in-IPv6-out-of-range-part";
    case ParseError::Ipv4InIpv6TooFewParts:
      return "IPv4-in-IPv6-too-few-parts";
    case ParseError::MissingSchemeNonRelativeUrl:
      return "missing-scheme-non-relative-URL";
    case ParseError::HostMissing:
      return "host-missing";
    case ParseError::PortOutOfRange:
      return "port-out-of-range";
    case ParseError::PortInvalid:
      return "port-invalid";
  }
  return "unknown";
}

}  // namespace zelto::url
