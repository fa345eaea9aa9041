#include "wpt_data.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zelto::test {
namespace {

bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The code unit of the escape "\uXXXX" at `text[pos]`, or nullopt if there is none there.
std::optional<unsigned> escaped_code_unit(std::string_view text, std::size_t pos) {
  if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u' ||
      !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos) + 2,
                   text.begin() + static_cast<std::ptrdiff_t>(pos) + 6, is_hex_digit)) {
    return std::nullopt;
  }
  return static_cast<unsigned>(std::stoul(std::string(text.substr(pos + 2, 4)), nullptr, 16));
}

bool is_lead_surrogate(unsigned unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_trail_surrogate(unsigned unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// IdnaTestV2.json holds inputs with unpaired surrogate escapes ("a\ud900z"). WPT hands them to the
// URL parser as JavaScript strings, whose conversion to scalar values reads each unpaired
// surrogate as U+FFFD; nlohmann::json refuses them. Writing them as "\ufffd" gives the input the
// parser sees in a browser.
std::string replace_unpaired_surrogate_escapes(std::string_view text) {
  std::string output;
  output.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] != '\\') {
      output += text[pos++];
      continue;
    }
    const auto unit = escaped_code_unit(text, pos);
    if (!unit) {
      // Any other escape: copied as it is, its second character included, so that "\\u" is not
      // taken for the start of a "\u" escape.
      output.append(text.substr(pos, 2));
      pos += 2;
      continue;
    }
    if (is_lead_surrogate(*unit)) {
      const auto next = escaped_code_unit(text, pos + 6);
      if (next && is_trail_surrogate(*next)) {
        output.append(text.substr(pos, 12));
        pos += 12;
        continue;
      }
    }
    output.append(is_lead_surrogate(*unit) || is_trail_surrogate(*unit) ? "\\ufffd"
                                                                        : text.substr(pos, 6));
    pos += 6;
  }
  return output;
}

}  // namespace

nlohmann::json read_wpt_url_file(std::string_view file_name) {
  const std::string path = std::string(ZELTO_WPT_URL_DIR) + "/" + std::string(file_name);
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << file.rdbuf();
  try {
    return nlohmann::json::parse(replace_unpaired_surrogate_escapes(text.str()));
  } catch (const nlohmann::json::parse_error& e) {
    throw std::runtime_error(path + " is not JSON: " + e.what());
  }
}

std::string vector_test_name(std::size_t index, std::string_view input) {
  constexpr std::size_t kMaxInputChars = 48;
  const std::string number = std::to_string(index);
  std::string name(number.size() < 4 ? 4 - number.size() : 0, '0');
  name += number;
  name += '_';
  for (const char c : input.substr(0, kMaxInputChars)) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (keep) {
      name += c;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

HeapCopy::HeapCopy(std::string_view text)
    : m_bytes(std::make_unique_for_overwrite<char[]>(text.size())), m_size(text.size()) {
  std::copy(text.begin(), text.end(), m_bytes.get());
}

}  // namespace zelto::test
