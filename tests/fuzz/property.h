// What every fuzz target shares: splitting one input into the several texts a target needs, and
// stopping on a broken property the way a sanitizer stops on a fault, so that both the fuzzer and
// the replay of the corpus see it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each target defines it: runs one input and checks its properties. Always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zelto::fuzz {

// Prints the property and the text it failed on (escaped), then aborts.
[[noreturn]] void property_failed(std::string_view property, std::string_view text);

inline void require(bool holds, std::string_view property, std::string_view text = {}) {
  if (!holds)
    property_failed(property, text);
}

// `bytes` cut at each `separator` into at most `max_fields` fields; the last one keeps the rest.
std::vector<std::string_view> fields(std::string_view bytes, char separator,
                                     std::size_t max_fields);

// Control bytes, backslashes and bytes above 0x7E as \xHH: a failing text shown on one line.
std::string escaped(std::string_view bytes);

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zelto::fuzz
