#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace zelto::icons::testing {

inline const std::filesystem::path kIconsDir = ZELTO_ICONS_SOURCE_DIR;

// The committed package PNGs and the size each one must have.
struct PackagePng {
  const char* file;
  int size;
};
inline constexpr PackagePng kPackagePngs[] = {
    {"32x32.png", 32},
    {"128x128.png", 128},
    {"128x128@2x.png", 256},
};

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t read_be32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
}

inline constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The header fields of a PNG, read straight from the bytes rather than through libpng so the
// checks see what is actually stored (libpng would convert on the way in).
struct PngHeader {
  std::uint32_t width;
  std::uint32_t height;
  int bit_depth;
  int colour_type;
  int interlace;
};

inline bool has_png_signature(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= std::size(kPngSignature) &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// Returns false when the bytes do not start with a signature and an IHDR chunk.
inline bool read_png_header(std::span<const std::uint8_t> bytes, PngHeader& header) {
  constexpr std::size_t kIhdrEnd = 8 + 8 + 13;
  if (!has_png_signature(bytes) || bytes.size() < kIhdrEnd || read_be32(bytes, 8) != 13 ||
      std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") {
    return false;
  }
  header = {read_be32(bytes, 16), read_be32(bytes, 20), bytes[24], bytes[25], bytes[28]};
  return true;
}

}  // namespace zelto::icons::testing
