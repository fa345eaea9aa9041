/*
 * Turns text into a quoted JSON literal in two steps: decoding first replaces ill-formed input,
 * then one pass over the bytes adds the escapes. Working bytewise is enough because every byte of
 * a multi-byte UTF-8 sequence is 0x80 or above and so matches no case.
 */
#include "url/json_string.h"

#include "url/ascii.h"
#include "url/utf8.h"

namespace zelto::url {

std::string json_string_literal(std::string_view utf8) {
  const std::string text = utf8_decode_without_bom(utf8);
  std::string output;
  output.reserve(text.size() + 2);
  output += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        output += "\\\"";
        break;
      case '\\':
        output += "\\\\";
        break;
      case '\b':
        output += "\\b";
        break;
      case '\t':
        output += "\\t";
        break;
      case '\n':
        output += "\\n";
        break;
      case '\f':
        output += "\\f";
        break;
      case '\r':
        output += "\\r";
        break;
      default:
        // Where char is signed, non-ASCII bytes are negative and would pass this test without the
        // cast, breaking their sequences into escapes.
        if (static_cast<unsigned char>(c) < 0x20) {
          output += "\\u00";
          output += kLowerHexDigits[static_cast<unsigned char>(c) >> 4];
          output += kLowerHexDigits[static_cast<unsigned char>(c) & 0xF];
        } else {
          output += c;
        }
    }
  }
  output += '"';
  return output;
}

}  // namespace zelto::url
