#include "url/utf8.h"

#include <cstdint>

namespace zelto::url {

namespace {

// Appends `code_point` (a scalar value) to `output` in UTF-8.
void append_utf8(std::string& output, char32_t code_point) {
  if (code_point < 0x80) {
    output.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    output.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    output.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    output.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    output.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    output.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    output.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    output.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    output.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    output.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

}  // namespace

// https://encoding.spec.whatwg.org/#utf-8-decoder
// NOTE: The decoder's handler runs once per byte; "prepend byte to stream" is done by not advancing
// `i`, and the end of the stream is handled after the loop.
std::string utf8_decode_without_bom(std::string_view bytes) {
  std::string output;
  output.reserve(bytes.size());
  char32_t utf8_code_point = 0;
  int utf8_bytes_seen = 0;
  int utf8_bytes_needed = 0;
  std::uint8_t utf8_lower_boundary = 0x80;
  std::uint8_t utf8_upper_boundary = 0xBF;

  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    // 3. If UTF-8 bytes needed is 0, based on byte:
    if (utf8_bytes_needed == 0) {
      ++i;
      if (byte <= 0x7F) {
        // 0x00 to 0x7F: Return a code point whose value is byte.
        output.push_back(static_cast<char>(byte));
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        // 0xC2 to 0xDF: Set UTF-8 bytes needed to 1. Set UTF-8 code point to byte & 0x1F.
        utf8_bytes_needed = 1;
        utf8_code_point = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // 0xE0 to 0xEF: 1. If byte is 0xE0, set UTF-8 lower boundary to 0xA0.
        // 2. If byte is 0xED, set UTF-8 upper boundary to 0x9F.
        if (byte == 0xE0)
          utf8_lower_boundary = 0xA0;
        if (byte == 0xED)
          utf8_upper_boundary = 0x9F;
        // 3. Set UTF-8 bytes needed to 2. 4. Set UTF-8 code point to byte & 0xF.
        utf8_bytes_needed = 2;
        utf8_code_point = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        // 0xF0 to 0xF4: 1. If byte is 0xF0, set UTF-8 lower boundary to 0x90.
        // 2. If byte is 0xF4, set UTF-8 upper boundary to 0x8F.
        if (byte == 0xF0)
          utf8_lower_boundary = 0x90;
        if (byte == 0xF4)
          utf8_upper_boundary = 0x8F;
        // 3. Set UTF-8 bytes needed to 3. 4. Set UTF-8 code point to byte & 0x7.
        utf8_bytes_needed = 3;
        utf8_code_point = byte & 0x7;
      } else {
        // Otherwise: Return error.
        append_utf8(output, kReplacementCharacter);
      }
      continue;
    }
    // 4. If byte is not in the range UTF-8 lower boundary to UTF-8 upper boundary, inclusive:
    if (byte < utf8_lower_boundary || byte > utf8_upper_boundary) {
      // 1. Set UTF-8 code point, UTF-8 bytes needed, and UTF-8 bytes seen to 0, UTF-8 lower
      //    boundary to 0x80, and UTF-8 upper boundary to 0xBF.
      utf8_code_point = 0;
      utf8_bytes_needed = 0;
      utf8_bytes_seen = 0;
      utf8_lower_boundary = 0x80;
      utf8_upper_boundary = 0xBF;
      // 2. Restore byte to ioQueue. 3. Return error.
      append_utf8(output, kReplacementCharacter);
      continue;
    }
    ++i;
    // 5. Set UTF-8 lower boundary to 0x80 and UTF-8 upper boundary to 0xBF.
    utf8_lower_boundary = 0x80;
    utf8_upper_boundary = 0xBF;
    // 6. Set UTF-8 code point to (UTF-8 code point << 6) | (byte & 0x3F).
    utf8_code_point = (utf8_code_point << 6) | (byte & 0x3F);
    // 7. Increase UTF-8 bytes seen by one.
    ++utf8_bytes_seen;
    // 8. If UTF-8 bytes seen is not equal to UTF-8 bytes needed, return continue.
    if (utf8_bytes_seen != utf8_bytes_needed)
      continue;
    // 9. Let code point be UTF-8 code point.
    // 10. Set UTF-8 code point, UTF-8 bytes needed, and UTF-8 bytes seen to 0.
    // 11. Return a code point whose value is code point.
    append_utf8(output, utf8_code_point);
    utf8_code_point = 0;
    utf8_bytes_needed = 0;
    utf8_bytes_seen = 0;
  }
  // 1. If byte is end-of-queue and UTF-8 bytes needed is not 0, set UTF-8 bytes needed to 0 and
  //    return error.
  if (utf8_bytes_needed != 0)
    append_utf8(output, kReplacementCharacter);
  return output;
}

// The Unicode Standard, chapter 3, table 3-7 "Well-Formed UTF-8 Byte Sequences"
// (https://www.unicode.org/versions/Unicode15.0.0/ch03.pdf).
// The lead byte fixes the sequence's length and the range of its second byte; the other
// continuation bytes are 0x80 to 0xBF. That rules out overlong forms, surrogates and code points
// above U+10FFFF, as the decoder does.
bool is_well_formed_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    if (lead <= 0x7F) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint8_t second_lower = 0x80;
    std::uint8_t second_upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0)
        second_lower = 0xA0;
      if (lead == 0xED)
        second_upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0)
        second_lower = 0x90;
      if (lead == 0xF4)
        second_upper = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < length)
      return false;
    const auto second = static_cast<std::uint8_t>(bytes[i + 1]);
    if (second < second_lower || second > second_upper)
      return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto continuation = static_cast<std::uint8_t>(bytes[i + k]);
      if (continuation < 0x80 || continuation > 0xBF)
        return false;
    }
    i += length;
  }
  return true;
}

}  // namespace zelto::url
