// Shared helpers for the suites that run the WPT URL data (web-platform-tests url/resources).
// The data is read at test time from ZELTO_WPT_URL_DIR, never copied into the repository.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "json.h"

namespace zelto::test {

// Parses the named file (e.g. "urltestdata.json") from the WPT URL data folder.
JsonValue read_wpt_url_file(std::string_view file_name);

// A test name for vector `index`: the index, then the input with everything but ASCII letters and
// digits turned into "_", cut to a readable length. gtest allows only [A-Za-z0-9_] in names.
std::string vector_test_name(std::size_t index, std::string_view input);

// A copy of `text` in a heap buffer of exactly its length, so that AddressSanitizer reports any
// read past its end. The view stays valid while the copy lives.
class HeapCopy {
 public:
  explicit HeapCopy(std::string_view text);
  std::string_view view() const { return {m_bytes.get(), m_size}; }

 private:
  std::unique_ptr<char[]> m_bytes;
  std::size_t m_size;
};

}  // namespace zelto::test
