#include "url/percent_encoding.h"

#include "url/ascii.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#percent-encode
void percent_encode(unsigned char byte, std::string& output) {
  output.push_back('%');
  output.push_back(kUpperHexDigits[byte >> 4]);
  output.push_back(kUpperHexDigits[byte & 0xF]);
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
    output.push_back(
        static_cast<char>((ascii_hex_value(input[i + 1]) << 4) | ascii_hex_value(input[i + 2])));
    // 3. Skip the next two bytes in input.
    i += 2;
  }
  // 3. Return output.
  return output;
}

}  // namespace zelto::url
