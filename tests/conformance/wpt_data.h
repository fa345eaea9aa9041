// Shared helpers for the suites that run the WPT URL data (web-platform-tests url/resources),
// kept in the repository under third_party/wpt-url (ZELTO_WPT_URL_DIR).
#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::test {

// The vectors of one WPT data file, or why there are none.
template <typename Vector>
struct WptVectors {
  std::vector<Vector> vectors;
  std::string error;  // empty when the file was read
};

// Reads and parses the named file (e.g. "urltestdata.json") from the WPT URL data folder.
// Throws std::runtime_error, naming the file, if it cannot be read or is not JSON.
nlohmann::json read_wpt_url_file(std::string_view file_name);

// Turns each object of the file's top-level array into a Vector with make(index, object); the
// strings between the objects are comments. Never throws: the vectors are built while the test
// program starts, where an exception would abort the whole run, so a missing or malformed file
// gives no vectors and an error for a test to report.
template <typename Vector, typename Make>
WptVectors<Vector> read_wpt_vectors(std::string_view file_name, Make make) {
  WptVectors<Vector> result;
  try {
    const nlohmann::json data = read_wpt_url_file(file_name);
    for (std::size_t i = 0; i < data.size(); ++i) {
      if (data.at(i).is_object())
        make(result.vectors, i, data.at(i));
    }
  } catch (const std::exception& e) {
    result.vectors.clear();
    result.error = std::string(file_name) + ": " + e.what();
  }
  return result;
}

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
