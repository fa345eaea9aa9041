#include "url/host.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "url/idna.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace zelto::url {

namespace {

bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

// https://infra.spec.whatwg.org/#ascii-string
bool is_ascii_string(std::string_view s) {
  return std::ranges::all_of(s, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// https://infra.spec.whatwg.org/#ascii-lowercase
std::string ascii_lowercase(std::string_view s) {
  std::string output(s);
  for (char& c : output) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return output;
}

bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::uint16_t hex_value(char32_t c) {
  if (is_ascii_digit(c))
    return static_cast<std::uint16_t>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<std::uint16_t>(c - 'A' + 10);
  return static_cast<std::uint16_t>(c - 'a' + 10);
}

// https://infra.spec.whatwg.org/#strictly-split
std::vector<std::string_view> strictly_split(std::string_view input, char delimiter) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = input.find(delimiter, start);
    if (end == std::string_view::npos) {
      tokens.push_back(input.substr(start));
      return tokens;
    }
    tokens.push_back(input.substr(start, end - start));
    start = end + 1;
  }
}

// The result of the IPv4 number parser: the number and whether it was written in a way that is a
// validation error (hexadecimal, octal or an empty "0x").
struct Ipv4Number {
  // NOTE: The Standard's number is unbounded. Every number of 2^32 or more makes the IPv4 parser
  // fail whatever its place, so larger values are stored as 2^32.
  std::uint64_t value = 0;
  bool validation_error = false;
};
constexpr std::uint64_t kIpv4NumberCap = std::uint64_t{1} << 32;

// https://url.spec.whatwg.org/#ipv4-number-parser
std::optional<Ipv4Number> parse_ipv4_number(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty())
    return std::nullopt;
  // 2. Let validationError be false.
  bool validation_error = false;
  // 3. Let R be 10.
  std::uint64_t r = 10;
  // 4. If input contains at least two code points and the first two code points are either "0X"
  //    or "0x", then:
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'X' || input[1] == 'x')) {
    // 1. Set validationError to true. 2. Remove the first two code points from input.
    // 3. Set R to 16.
    validation_error = true;
    input.remove_prefix(2);
    r = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 5. Otherwise, if input contains at least two code points and the first code point is U+0030
    //    (0), then: 1. Set validationError to true. 2. Remove the first code point from input.
    //    3. Set R to 8.
    validation_error = true;
    input.remove_prefix(1);
    r = 8;
  }
  // 6. If input is the empty string, then return (0, true).
  if (input.empty())
    return Ipv4Number{.value = 0, .validation_error = true};
  // 7. If input contains a code point that is not a radix-R digit, then return failure.
  // 8. Let output be the mathematical integer value that is represented by input in radix-R
  //    notation, using ASCII hex digits for digits with values 0 through 15.
  std::uint64_t output = 0;
  for (const char c : input) {
    std::uint64_t digit = 0;
    if (r == 16 && is_ascii_hex_digit(static_cast<unsigned char>(c))) {
      digit = hex_value(static_cast<unsigned char>(c));
    } else if (r == 10 && is_ascii_digit(static_cast<unsigned char>(c))) {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (r == 8 && c >= '0' && c <= '7') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else {
      return std::nullopt;
    }
    output = std::min(output * r + digit, kIpv4NumberCap);
  }
  // 9. Return (output, validationError).
  return Ipv4Number{.value = output, .validation_error = validation_error};
}

}  // namespace

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool is_forbidden_host_code_point(char32_t c) {
  switch (c) {
    case 0x0000:
    case 0x0009:
    case 0x000A:
    case 0x000D:
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool is_forbidden_domain_code_point(char32_t c) {
  // "A forbidden domain code point is a forbidden host code point, a C0 control, U+0025 (%), or
  // U+007F DELETE."
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

namespace {

// NOTE: The two UTS #46 processors the Standard asks for are built once, on first use, and
// shared by all threads. A program that meets only ASCII host names never builds them (nor loads
// ICU, see idna.cpp).
const detail::Uts46& uts46(bool be_strict) {
  if (be_strict) {
    static const detail::Uts46 strict(detail::Uts46Options{.check_hyphens = false,
                                                           .check_bidi = true,
                                                           .check_joiners = true,
                                                           .use_std3_ascii_rules = true,
                                                           .transitional_processing = false,
                                                           .verify_dns_length = true});
    return strict;
  }
  static const detail::Uts46 lenient(detail::Uts46Options{.check_hyphens = false,
                                                          .check_bidi = true,
                                                          .check_joiners = true,
                                                          .use_std3_ascii_rules = false,
                                                          .transitional_processing = false,
                                                          .verify_dns_length = false});
  return lenient;
}

}  // namespace

// https://url.spec.whatwg.org/#concept-domain-to-ascii
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain, bool be_strict) {
  // NOTE: IgnoreInvalidPunycode, which the Standard sets to false, is newer than the ICU we build
  // with; ICU behaves as if it were false.
  std::string result;
  if (!be_strict && is_ascii_string(domain)) {
    // 1. If beStrict is false and domain is an ASCII string:
    //    1. If running Unicode ToASCII with domain_name set to domain, CheckHyphens set to false,
    //       CheckBidi set to true, CheckJoiners set to true, UseSTD3ASCIIRules set to false,
    //       Transitional_Processing set to false, VerifyDnsLength set to false, and
    //       IgnoreInvalidPunycode set to false is a failure value, domain-to-ASCII validation
    //       error.
    // NOTE: That validation error does not end parsing and we record none, so ToASCII is not run.
    //    2. Set result to domain, lowercased.
    result = ascii_lowercase(domain);
  } else {
    // 2. Otherwise:
    //    1. Set result to the result of running Unicode ToASCII with domain_name set to domain,
    //       CheckHyphens set to false, CheckBidi set to true, CheckJoiners set to true,
    //       UseSTD3ASCIIRules set to beStrict, Transitional_Processing set to false,
    //       VerifyDnsLength set to beStrict, and IgnoreInvalidPunycode set to false.
    std::optional<std::string> to_ascii = uts46(be_strict).to_ascii(domain);
    //    2. If result is a failure value, domain-to-ASCII validation error, return failure.
    if (!to_ascii)
      return std::unexpected(ParseError::DomainToAscii);
    result = std::move(*to_ascii);
  }
  // 3. If beStrict is false:
  if (!be_strict) {
    // 1. If result is the empty string, domain-to-ASCII validation error, return failure.
    if (result.empty())
      return std::unexpected(ParseError::DomainToAscii);
    // 2. If result contains a forbidden domain code point, domain-invalid-code-point validation
    //    error, return failure.
    if (std::ranges::any_of(result, [](char c) {
          return is_forbidden_domain_code_point(static_cast<unsigned char>(c));
        })) {
      return std::unexpected(ParseError::DomainInvalidCodePoint);
    }
  }
  // 4. Assert: result is not the empty string and does not contain a forbidden domain code point.
  assert(!result.empty());
  // 5. Return result.
  return result;
}

// https://url.spec.whatwg.org/#concept-host-parser
std::expected<Host, ParseError> parse_host(std::string_view input, IsOpaque is_opaque) {
  // 1. If input starts with U+005B ([), then:
  if (input.starts_with('[')) {
    // 1. If input does not end with U+005D (]), IPv6-unclosed validation error, return failure.
    if (!input.ends_with(']'))
      return std::unexpected(ParseError::Ipv6Unclosed);
    // 2. Return the result of IPv6 parsing input with its leading U+005B ([) and trailing U+005D
    //    (]) removed.
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address)
      return std::unexpected(address.error());
    return Host(*address);
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque == IsOpaque::Yes) {
    auto opaque_host = parse_opaque_host(input);
    if (!opaque_host)
      return std::unexpected(opaque_host.error());
    return Host(std::move(*opaque_host));
  }
  // 3. Assert: input is not the empty string.
  assert(!input.empty());
  // 4. Let domain be the result of running UTF-8 decode without BOM on the percent-decoding of
  //    input.
  const std::string domain = utf8_decode_without_bom(percent_decode(input));
  // 5. Let asciiDomain be the result of running domain to ASCII with domain and false.
  auto ascii_domain = domain_to_ascii(domain, false);
  // 6. If asciiDomain is failure, then return failure.
  if (!ascii_domain)
    return std::unexpected(ascii_domain.error());
  // 7. If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    auto address = parse_ipv4(*ascii_domain);
    if (!address)
      return std::unexpected(address.error());
    return Host(*address);
  }
  // 8. Return asciiDomain.
  return Host(std::move(*ascii_domain));
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool ends_in_a_number(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::vector<std::string_view> parts = strictly_split(input, '.');
  // 2. If the last item in parts is the empty string, then:
  if (parts.back().empty()) {
    // 1. If parts's size is 1, then return false.
    if (parts.size() == 1)
      return false;
    // 2. Remove the last item from parts.
    parts.pop_back();
  }
  // 3. Let last be the last item in parts.
  const std::string_view last = parts.back();
  // 4. If last is non-empty and contains only ASCII digits, then return true.
  if (!last.empty() && std::ranges::all_of(last, [](char c) { return is_ascii_digit(c); })) {
    return true;
  }
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  if (parse_ipv4_number(last))
    return true;
  // 6. Return false.
  return false;
}

// https://url.spec.whatwg.org/#concept-ipv4-parser
std::expected<Ipv4Address, ParseError> parse_ipv4(std::string_view input) {
  // 1. Let parts be the result of strictly splitting input on U+002E (.).
  std::vector<std::string_view> parts = strictly_split(input, '.');
  // 2. If the last item in parts is the empty string, then:
  if (parts.back().empty()) {
    // 1. IPv4-empty-part validation error.
    // 2. If parts's size is greater than 1, then remove the last item from parts.
    if (parts.size() > 1)
      parts.pop_back();
  }
  // 3. If parts's size is greater than 4, IPv4-too-many-parts validation error, return failure.
  if (parts.size() > 4)
    return std::unexpected(ParseError::Ipv4TooManyParts);
  // 4. Let numbers be an empty list.
  std::vector<std::uint64_t> numbers;
  // 5. For each part of parts:
  for (const std::string_view part : parts) {
    // 1. Let result be the result of parsing part.
    const std::optional<Ipv4Number> result = parse_ipv4_number(part);
    // 2. If result is failure, IPv4-non-numeric-part validation error, return failure.
    if (!result)
      return std::unexpected(ParseError::Ipv4NonNumericPart);
    // 3. If result[1] is true, IPv4-non-decimal-part validation error.
    // 4. Append result[0] to numbers.
    numbers.push_back(result->value);
  }
  // 6. If any item in numbers is greater than 255, IPv4-out-of-range-part validation error.
  // 7. If any but the last item in numbers is greater than 255, then return failure.
  if (std::any_of(numbers.begin(), numbers.end() - 1, [](std::uint64_t n) { return n > 255; })) {
    return std::unexpected(ParseError::Ipv4OutOfRangePart);
  }
  // 8. If the last item in numbers is greater than or equal to 256^(5 − numbers's size), then
  //    return failure.
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit)
    return std::unexpected(ParseError::Ipv4OutOfRangePart);
  // 9. Let ipv4 be the last item in numbers.
  std::uint64_t ipv4 = numbers.back();
  // 10. Remove the last item from numbers.
  numbers.pop_back();
  // 11. Let counter be 0.
  std::size_t counter = 0;
  // 12. For each n of numbers:
  for (const std::uint64_t n : numbers) {
    // 1. Increment ipv4 by n × 256^(3 − counter).
    ipv4 += n << (8 * (3 - counter));
    // 2. Increment counter by 1.
    ++counter;
  }
  // 13. Return ipv4.
  return Ipv4Address{static_cast<std::uint32_t>(ipv4)};
}

// https://url.spec.whatwg.org/#concept-ipv6-parser
// NOTE: pointer indexes `input`'s bytes; c is the byte at pointer, or kEof past the end. Only ASCII
// is accepted, so bytes and code points coincide wherever it matters.
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input) {
  constexpr char32_t kEof = 0xFFFFFFFF;
  // 1. Let address be a new IPv6 address whose IPv6 pieces are all 0.
  Ipv6Address address;
  // 2. Let pieceIndex be 0.
  std::size_t piece_index = 0;
  // 3. Let compress be null.
  std::optional<std::size_t> compress;
  // 4. Let pointer be a pointer for input.
  std::size_t pointer = 0;
  const auto c = [&] {
    return pointer < input.size()
               ? static_cast<char32_t>(static_cast<unsigned char>(input[pointer]))
               : kEof;
  };
  const auto remaining_starts_with = [&](char expected) {
    return pointer + 1 < input.size() && input[pointer + 1] == expected;
  };

  // 5. If c is U+003A (:), then:
  if (c() == ':') {
    // 1. If remaining does not start with U+003A (:), IPv6-invalid-compression validation error,
    //    return failure.
    if (!remaining_starts_with(':'))
      return std::unexpected(ParseError::Ipv6InvalidCompression);
    // 2. Increase pointer by 2.
    pointer += 2;
    // 3. Increase pieceIndex by 1 and then set compress to pieceIndex.
    ++piece_index;
    compress = piece_index;
  }
  // 6. While c is not the EOF code point:
  while (c() != kEof) {
    // 1. If pieceIndex is 8, IPv6-too-many-pieces validation error, return failure.
    if (piece_index == 8)
      return std::unexpected(ParseError::Ipv6TooManyPieces);
    // 2. If c is U+003A (:), then:
    if (c() == ':') {
      // 1. If compress is non-null, IPv6-multiple-compression validation error, return failure.
      if (compress)
        return std::unexpected(ParseError::Ipv6MultipleCompression);
      // 2. Increase pointer and pieceIndex by 1, set compress to pieceIndex, and then continue.
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    // 3. Let value and length be 0.
    std::uint16_t value = 0;
    std::size_t length = 0;
    // 4. While length is less than 4 and c is an ASCII hex digit, set value to value × 0x10 + c
    //    interpreted as hexadecimal number, and increase pointer and length by 1.
    while (length < 4 && is_ascii_hex_digit(c())) {
      value = static_cast<std::uint16_t>(value * 0x10 + hex_value(c()));
      ++pointer;
      ++length;
    }
    // 5. If c is U+002E (.), then:
    if (c() == '.') {
      // 1. If length is 0, IPv4-in-IPv6-invalid-code-point validation error, return failure.
      if (length == 0)
        return std::unexpected(ParseError::Ipv4InIpv6InvalidCodePoint);
      // 2. Decrease pointer by length.
      pointer -= length;
      // 3. If pieceIndex is greater than 6, IPv4-in-IPv6-too-many-pieces validation error,
      //    return failure.
      if (piece_index > 6)
        return std::unexpected(ParseError::Ipv4InIpv6TooManyPieces);
      // 4. Let numbersSeen be 0.
      int numbers_seen = 0;
      // 5. While c is not the EOF code point:
      while (c() != kEof) {
        // 1. Let ipv4Piece be null.
        std::optional<std::uint16_t> ipv4_piece;
        // 2. If numbersSeen is greater than 0, then:
        if (numbers_seen > 0) {
          // 1. If c is a U+002E (.) and numbersSeen is less than 4, then increase pointer by 1.
          // 2. Otherwise, IPv4-in-IPv6-invalid-code-point validation error, return failure.
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::unexpected(ParseError::Ipv4InIpv6InvalidCodePoint);
          }
        }
        // 3. If c is not an ASCII digit, IPv4-in-IPv6-invalid-code-point validation error, return
        //    failure.
        if (!is_ascii_digit(c()))
          return std::unexpected(ParseError::Ipv4InIpv6InvalidCodePoint);
        // 4. While c is an ASCII digit:
        while (is_ascii_digit(c())) {
          // 1. Let number be c interpreted as decimal number.
          const auto number = static_cast<std::uint16_t>(c() - '0');
          // 2. If ipv4Piece is null, then set ipv4Piece to number.
          //    Otherwise, if ipv4Piece is 0, IPv4-in-IPv6-invalid-code-point validation error,
          //    return failure.
          //    Otherwise, set ipv4Piece to ipv4Piece × 10 + number.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::unexpected(ParseError::Ipv4InIpv6InvalidCodePoint);
          } else {
            ipv4_piece = static_cast<std::uint16_t>(*ipv4_piece * 10 + number);
          }
          // 3. If ipv4Piece is greater than 255, IPv4-in-IPv6-out-of-range-part validation error,
          //    return failure.
          if (*ipv4_piece > 255)
            return std::unexpected(ParseError::Ipv4InIpv6OutOfRangePart);
          // 4. Increase pointer by 1.
          ++pointer;
        }
        // 5. Set address[pieceIndex] to address[pieceIndex] × 0x100 + ipv4Piece.
        address.pieces[piece_index] =
            static_cast<std::uint16_t>(address.pieces[piece_index] * 0x100 + *ipv4_piece);
        // 6. Increase numbersSeen by 1.
        ++numbers_seen;
        // 7. If numbersSeen is 2 or 4, then increase pieceIndex by 1.
        if (numbers_seen == 2 || numbers_seen == 4)
          ++piece_index;
      }
      // 6. If numbersSeen is not 4, IPv4-in-IPv6-too-few-parts validation error, return failure.
      if (numbers_seen != 4)
        return std::unexpected(ParseError::Ipv4InIpv6TooFewParts);
      // 7. Break.
      break;
    }
    // 6. Otherwise, if c is U+003A (:):
    if (c() == ':') {
      // 1. Increase pointer by 1.
      ++pointer;
      // 2. If c is the EOF code point, IPv6-invalid-code-point validation error, return failure.
      if (c() == kEof)
        return std::unexpected(ParseError::Ipv6InvalidCodePoint);
    } else if (c() != kEof) {
      // 7. Otherwise, if c is not the EOF code point, IPv6-invalid-code-point validation error,
      //    return failure.
      return std::unexpected(ParseError::Ipv6InvalidCodePoint);
    }
    // 8. Set address[pieceIndex] to value.
    address.pieces[piece_index] = value;
    // 9. Increase pieceIndex by 1.
    ++piece_index;
  }
  // 7. If compress is non-null, then:
  if (compress) {
    // 1. Let swaps be pieceIndex − compress.
    std::size_t swaps = piece_index - *compress;
    // 2. Set pieceIndex to 7.
    piece_index = 7;
    // 3. While pieceIndex is not 0 and swaps is greater than 0, swap address[pieceIndex] with
    //    address[compress + swaps − 1], and then decrease both pieceIndex and swaps by 1.
    while (piece_index != 0 && swaps > 0) {
      std::swap(address.pieces[piece_index], address.pieces[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Otherwise, if compress is null and pieceIndex is not 8, IPv6-too-few-pieces validation
    //    error, return failure.
    return std::unexpected(ParseError::Ipv6TooFewPieces);
  }
  // 9. Return address.
  return address;
}

// https://url.spec.whatwg.org/#concept-opaque-host-parser
std::expected<std::string, ParseError> parse_opaque_host(std::string_view input) {
  // 1. If input contains a forbidden host code point, host-invalid-code-point validation error,
  //    return failure.
  if (std::ranges::any_of(input, [](char c) {
        return is_forbidden_host_code_point(static_cast<unsigned char>(c));
      })) {
    return std::unexpected(ParseError::HostInvalidCodePoint);
  }
  // 2. If input contains a code point that is not a URL code point and not U+0025 (%),
  //    invalid-URL-unit validation error.
  // 3. If input contains a U+0025 (%) and the two code points following it are not ASCII hex
  //    digits, invalid-URL-unit validation error.
  // 4. Return the result of running UTF-8 percent-encode on input using the C0 control
  //    percent-encode set.
  return utf8_percent_encode(input, PercentEncodeSet::C0Control);
}

// https://url.spec.whatwg.org/#concept-ipv4-serializer
std::string serialize_ipv4(Ipv4Address address) {
  // 1. Let output be the empty string.
  std::string output;
  // 2. Let n be the value of address.
  const std::uint32_t n = address.value;
  // 3. For each i in the range 1 to 4, inclusive: prepend n % 256, serialized, to output, with
  //    U+002E (.) between the parts; then set n to floor(n / 256). Written front to back: the
  //    most significant byte first. (Prepending with insert(0, ...) makes g++ 12 at -O3 warn of
  //    an overlapping memcpy that cannot happen.)
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (shift != 24)
      output += '.';
    output += std::to_string((n >> shift) % 256);
  }
  // 4. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-ipv6-serializer
std::string serialize_ipv6(const Ipv6Address& address) {
  // 1. Let output be the empty string.
  std::string output;
  // 2. Let compress be an index to the first IPv6 piece in the first longest sequences of
  //    address's IPv6 pieces that are 0.
  // 3. If there is no sequence of address's IPv6 pieces that are 0 that is longer than 1, then
  //    set compress to null.
  std::optional<std::size_t> compress;
  std::size_t longest = 1;
  for (std::size_t start = 0; start < 8;) {
    if (address.pieces[start] != 0) {
      ++start;
      continue;
    }
    std::size_t end = start;
    while (end < 8 && address.pieces[end] == 0)
      ++end;
    if (end - start > longest) {
      longest = end - start;
      compress = start;
    }
    start = end;
  }
  // 4. Let ignore0 be false.
  bool ignore0 = false;
  // 5. For each pieceIndex in the range 0 to 7, inclusive:
  for (std::size_t piece_index = 0; piece_index <= 7; ++piece_index) {
    // 1. If ignore0 is true and address[pieceIndex] is 0, then continue.
    if (ignore0 && address.pieces[piece_index] == 0)
      continue;
    // 2. Otherwise, if ignore0 is true, set ignore0 to false.
    ignore0 = false;
    // 3. If compress is pieceIndex, then:
    if (compress == piece_index) {
      // 1. Let separator be "::" if pieceIndex is 0, and U+003A (:) otherwise.
      // 2. Append separator to output.
      output += piece_index == 0 ? "::" : ":";
      // 3. Set ignore0 to true and continue.
      ignore0 = true;
      continue;
    }
    // 4. Append address[pieceIndex], represented as the shortest possible lowercase hexadecimal
    //    number, to output.
    char digits[4];
    const auto [end, error] =
        std::to_chars(std::begin(digits), std::end(digits), address.pieces[piece_index], 16);
    output.append(std::begin(digits), end);
    // 5. If pieceIndex is not 7, then append U+003A (:) to output.
    if (piece_index != 7)
      output += ':';
  }
  // 6. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-host-serializer
std::string serialize_host(const Host& host) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Ipv4Address>) {
          // 1. If host is an IPv4 address, return the result of running the IPv4 serializer on
          //    host.
          return serialize_ipv4(value);
        } else if constexpr (std::is_same_v<T, Ipv6Address>) {
          // 2. Otherwise, if host is an IPv6 address, return U+005B ([), followed by the result of
          //    running the IPv6 serializer on host, followed by U+005D (]).
          //    Appended, not prepended: g++ 12 at -O3 warns of an overlapping memcpy in
          //    "[" + text.
          std::string bracketed = "[";
          bracketed += serialize_ipv6(value);
          bracketed += ']';
          return bracketed;
        } else {
          // 3. Otherwise, host is a domain, opaque host, or empty host, return host.
          return value;
        }
      },
      host.value());
}

}  // namespace zelto::url
