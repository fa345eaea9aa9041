// Why the URL parser gave up: the validation errors of the WHATWG URL Standard that end parsing
// with failure. Errors that the Standard reports but parses through are not recorded.
#pragma once

#include <string_view>

namespace zelto::url {

// https://url.spec.whatwg.org/#validation-error-table
// One enumerator per row of the table whose "Failure" column says yes.
enum class ParseError {
  // Host parsing
  DomainToAscii,           // "domain-to-ASCII": Unicode ToASCII failed or gave the empty string.
  DomainInvalidCodePoint,  // "domain-invalid-code-point": a forbidden domain code point.
  HostInvalidCodePoint,    // "host-invalid-code-point": a forbidden host code point (opaque host).
  // IPv4 parsing
  Ipv4TooManyParts,    // "IPv4-too-many-parts": more than four dot-separated parts.
  Ipv4NonNumericPart,  // "IPv4-non-numeric-part": a part is not a number.
  Ipv4OutOfRangePart,  // "IPv4-out-of-range-part": a part is too large for its place.
  // IPv6 parsing
  Ipv6Unclosed,                // "IPv6-unclosed": "[" without "]".
  Ipv6InvalidCompression,      // "IPv6-invalid-compression": starts with a single ":".
  Ipv6TooManyPieces,           // "IPv6-too-many-pieces": more than eight pieces.
  Ipv6MultipleCompression,     // "IPv6-multiple-compression": "::" more than once.
  Ipv6InvalidCodePoint,        // "IPv6-invalid-code-point": not a hex digit, ":" or ".".
  Ipv6TooFewPieces,            // "IPv6-too-few-pieces": fewer than eight pieces, no "::".
  Ipv4InIpv6TooManyPieces,     // "IPv4-in-IPv6-too-many-pieces": no room for an IPv4 address.
  Ipv4InIpv6InvalidCodePoint,  // "IPv4-in-IPv6-invalid-code-point": bad IPv4 part syntax.
  Ipv4InIpv6OutOfRangePart,    // "IPv4-in-IPv6-out-of-range-part": an IPv4 part exceeds 255.
  Ipv4InIpv6TooFewParts,       // "IPv4-in-IPv6-too-few-parts": fewer than four IPv4 parts.
  // URL parsing
  MissingSchemeNonRelativeUrl,  // "missing-scheme-non-relative-URL": no scheme, no usable base.
  HostMissing,                  // "host-missing": a special URL (or credentials) without a host.
  PortOutOfRange,               // "port-out-of-range": the port exceeds 65535.
  PortInvalid,                  // "port-invalid": the port holds something other than digits.
};

// The error's name as the Standard's table writes it, e.g. "port-out-of-range".
std::string_view name(ParseError error);

}  // namespace zelto::url
