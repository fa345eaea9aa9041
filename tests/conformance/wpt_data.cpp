#include "wpt_data.h"

#include <algorithm>
#include <cstring>

namespace zelto::test {

JsonValue read_wpt_url_file(std::string_view file_name) {
  return read_json_file(std::string(ZELTO_WPT_URL_DIR) + "/" + std::string(file_name));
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
