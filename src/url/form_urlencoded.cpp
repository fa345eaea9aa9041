#include "url/form_urlencoded.h"

#include <algorithm>

#include "url/ascii.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#concept-urlencoded-byte-serializer
// NOTE: The Standard runs percent-encode after encoding with the
// application/x-www-form-urlencoded percent-encode set and spaceAsPlus set to true; that set
// leaves exactly the ASCII alphanumerics and "*", "-", ".", "_" unencoded, which is checked here
// directly.
std::string form_urlencode(std::string_view bytes) {
  std::string output;
  output.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == ' ') {
      output += '+';
    } else if (is_ascii_alphanumeric(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      output += c;
    } else {
      percent_encode(static_cast<unsigned char>(c), output);
    }
  }
  return output;
}

// https://url.spec.whatwg.org/#concept-urlencoded-serializer
// NOTE: The encoding is always UTF-8, so the optional encoding argument is left out.
std::string form_urlencoded_serialize(
    const std::vector<std::pair<std::string, std::string>>& tuples) {
  // 1. Let output be the empty string.
  std::string output;
  // 2. For each tuple of tuples:
  for (const auto& [tuple_name, tuple_value] : tuples) {
    // 1. Assert: tuple's name and tuple's value are scalar value strings.
    // 2. Let name be the result of running percent-encode after encoding with encoding, tuple's
    //    name, the application/x-www-form-urlencoded percent-encode set, and true.
    const std::string name = form_urlencode(tuple_name);
    // 3. Let value be the result of running percent-encode after encoding with encoding, tuple's
    //    value, the application/x-www-form-urlencoded percent-encode set, and true.
    const std::string value = form_urlencode(tuple_value);
    // 4. If output is not the empty string, then append U+0026 (&) to output.
    if (!output.empty())
      output += '&';
    // 5. Append name, followed by U+003D (=), followed by value, to output.
    output += name;
    output += '=';
    output += value;
  }
  // 3. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-urlencoded-parser
std::vector<std::pair<std::string, std::string>> form_urlencoded_parse(std::string_view input) {
  // 2. Let output be an initially empty list of name-value tuples where both name and value hold
  //    a string.
  std::vector<std::pair<std::string, std::string>> output;
  // 1. Let sequences be the result of splitting input on 0x26 (&).
  // 3. For each byte sequence bytes in sequences:
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos)
      end = input.size();
    const std::string_view bytes = input.substr(start, end - start);
    start = end + 1;
    // 1. If bytes is the empty byte sequence, then continue.
    if (bytes.empty())
      continue;
    // 2. If bytes contains a 0x3D (=), then let name be the bytes from the start of bytes up to
    //    but excluding its first 0x3D (=), and let value be the bytes, if any, after the first
    //    0x3D (=) up to the end of bytes. If 0x3D (=) is the first byte, then name will be the
    //    empty byte sequence. If it is the last, then value will be the empty byte sequence.
    // 3. Otherwise, let name have the value of bytes and let value be the empty byte sequence.
    const std::size_t equals = bytes.find('=');
    std::string name(bytes.substr(0, equals));
    std::string value(equals == std::string_view::npos ? std::string_view{}
                                                       : bytes.substr(equals + 1));
    // 4. Replace any 0x2B (+) in name and value with 0x20 (SP).
    std::ranges::replace(name, '+', ' ');
    std::ranges::replace(value, '+', ' ');
    // 5. Let nameString and valueString be the result of running UTF-8 decode without BOM on the
    //    percent-decoding of name and value, respectively.
    // 6. Append (nameString, valueString) to output.
    output.emplace_back(utf8_decode_without_bom(percent_decode(name)),
                        utf8_decode_without_bom(percent_decode(value)));
  }
  // 4. Return output.
  return output;
}

}  // namespace zelto::url
