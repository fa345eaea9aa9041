#include "property.h"

#include <cstdio>
#include <cstdlib>

namespace zelto::fuzz {

void property_failed(std::string_view property, std::string_view text) {
  std::fprintf(stderr, "property broken: %.*s\n  on: \"%s\"\n", static_cast<int>(property.size()),
               property.data(), escaped(text).c_str());
  std::abort();
}

std::vector<std::string_view> fields(std::string_view bytes, char separator,
                                     std::size_t max_fields) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < max_fields) {
    const std::size_t at = bytes.find(separator);
    if (at == std::string_view::npos)
      break;
    parts.push_back(bytes.substr(0, at));
    bytes.remove_prefix(at + 1);
  }
  parts.push_back(bytes);
  return parts;
}

std::string escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      shown += c;
      continue;
    }
    shown += "\\x";
    shown += kHex[byte >> 4];
    shown += kHex[byte & 0xF];
  }
  return shown;
}

}  // namespace zelto::fuzz
