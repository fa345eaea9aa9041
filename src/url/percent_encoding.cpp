#include "url/percent_encoding.h"

namespace zelto::url {

namespace {

bool is_ascii_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

unsigned char hex_value(char c) {
  if (c >= '0' && c <= '9')
    return static_cast<unsigned char>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<unsigned char>(c - 'A' + 10);
  return static_cast<unsigned char>(c - 'a' + 10);
}

}  // namespace

bool in_percent_encode_set(PercentEncodeSet set, unsigned char byte) {
  switch (set) {
    case PercentEncodeSet::C0Control:
      // https://url.spec.whatwg.org/#c0-control-percent-encode-set
      return byte <= 0x1F || byte > 0x7E;
    case PercentEncodeSet::Fragment:
      // https://url.spec.whatwg.org/#fragment-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::C0Control, byte) || byte == ' ' ||
             byte == '"' || byte == '<' || byte == '>' || byte == '`';
    case PercentEncodeSet::Query:
      // https://url.spec.whatwg.org/#query-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::C0Control, byte) || byte == ' ' ||
             byte == '"' || byte == '#' || byte == '<' || byte == '>';
    case PercentEncodeSet::SpecialQuery:
      // https://url.spec.whatwg.org/#special-query-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::Query, byte) || byte == '\'';
    case PercentEncodeSet::Path:
      // https://url.spec.whatwg.org/#path-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::Query, byte) || byte == '?' || byte == '^' ||
             byte == '`' || byte == '{' || byte == '}';
    case PercentEncodeSet::Userinfo:
      // https://url.spec.whatwg.org/#userinfo-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::Path, byte) || byte == '/' || byte == ':' ||
             byte == ';' || byte == '=' || byte == '@' || (byte >= '[' && byte <= '^') ||
             byte == '|';
    case PercentEncodeSet::Component:
      // https://url.spec.whatwg.org/#component-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::Userinfo, byte) ||
             (byte >= '$' && byte <= '&') || byte == '+' || byte == ',';
    case PercentEncodeSet::FormUrlencoded:
      // https://url.spec.whatwg.org/#application-x-www-form-urlencoded-percent-encode-set
      return in_percent_encode_set(PercentEncodeSet::Component, byte) || byte == '!' ||
             (byte >= '\'' && byte <= ')') || byte == '~';
  }
  return true;
}

// https://url.spec.whatwg.org/#percent-encode
void percent_encode(unsigned char byte, std::string& output) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  output.push_back('%');
  output.push_back(kHexDigits[byte >> 4]);
  output.push_back(kHexDigits[byte & 0xF]);
}

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding
// NOTE: The encoding is always UTF-8 and `input` is already UTF-8, so "encode" is the identity and
// the steps run over `input`'s bytes directly.
std::string percent_encode_after_encoding(std::string_view input, PercentEncodeSet set,
                                          SpaceAsPlus space_as_plus) {
  // 3. Let output be the empty string.
  std::string output;
  output.reserve(input.size());
  // 4. For each byte of encodeOutput converted to a byte sequence:
  for (const char c : input) {
    const auto byte = static_cast<unsigned char>(c);
    // 1. If spaceAsPlus is true and byte is 0x20 (SP), then append U+002B (+) to output and
    //    continue.
    if (space_as_plus == SpaceAsPlus::Yes && byte == 0x20) {
      output.push_back('+');
      continue;
    }
    // 2. Let isomorph be a code point whose value is byte's value.
    // 3. Assert: percentEncodeSet includes all non-ASCII code points.
    // 4. If isomorph is not in percentEncodeSet, then append isomorph to output.
    // 5. Otherwise, percent-encode byte and append the result to output.
    if (!in_percent_encode_set(set, byte)) {
      output.push_back(c);
    } else {
      percent_encode(byte, output);
    }
  }
  // 6. Return output.
  return output;
}

// https://url.spec.whatwg.org/#string-utf-8-percent-encode
std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set) {
  // 1. Return the result of running percent-encode after encoding with UTF-8, input, and
  //    percentEncodeSet.
  return percent_encode_after_encoding(input, set);
}

// https://url.spec.whatwg.org/#percent-decode
std::string percent_decode(std::string_view input) {
  // 1. Let output be an empty byte sequence.
  std::string output;
  output.reserve(input.size());
  // 2. For each byte byte in input:
  for (std::size_t i = 0; i < input.size(); ++i) {
    // 1. If byte is not 0x25 (%), then append byte to output.
    // 2. Otherwise, if byte is 0x25 (%) and the next two bytes after byte in input are not in the
    //    ranges 0x30 (0) to 0x39 (9), 0x41 (A) to 0x46 (F), and 0x61 (a) to 0x66 (f), all
    //    inclusive, append byte to output.
    if (input[i] != '%' || i + 2 >= input.size() || !is_ascii_hex_digit(input[i + 1]) ||
        !is_ascii_hex_digit(input[i + 2])) {
      output.push_back(input[i]);
      continue;
    }
    // 3. Otherwise: 1. Let bytePoint be the two bytes after byte in input, decoded, and then
    //    interpreted as hexadecimal number. 2. Append a byte whose value is bytePoint to output.
    output.push_back(static_cast<char>((hex_value(input[i + 1]) << 4) | hex_value(input[i + 2])));
    // 3. Skip the next two bytes in input.
    i += 2;
  }
  // 3. Return output.
  return output;
}

}  // namespace zelto::url
