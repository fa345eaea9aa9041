#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zelto::icons {

// One PNG-encoded entry of an Apple icon container; `type` is the four-character code
// saying which size the entry stands for (e.g. "ic07" for 128×128).
struct IcnsEntry {
  std::string_view type;
  std::span<const std::uint8_t> png;
};

// One PNG-encoded entry of a Windows icon container.
struct IcoEntry {
  int size;  // width and height in pixels, 1..256
  std::span<const std::uint8_t> png;
};

// 'icns' + big-endian total length, then per entry: type + big-endian entry length (header
// included) + payload. Throws std::invalid_argument for a type that is not four characters.
std::vector<std::uint8_t> build_icns(std::span<const IcnsEntry> entries);

// ICONDIR, one ICONDIRENTRY per image, then the PNG payloads in the same order; all fields
// little-endian. Throws std::invalid_argument for a size outside 1..256.
std::vector<std::uint8_t> build_ico(std::span<const IcoEntry> entries);

}  // namespace zelto::icons
