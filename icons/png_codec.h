#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zelto::icons {

// An 8-bit RGBA picture, rows from the top, no padding between rows.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Encodes as an 8-bit RGBA, non-interlaced PNG. Throws std::runtime_error on failure.
std::vector<std::uint8_t> encode_png(const RgbaImage& image);

// Reads any PNG libpng understands and converts it to 8-bit RGBA.
// Throws std::runtime_error when the file is missing or is not a readable PNG.
RgbaImage decode_png_file(const std::filesystem::path& path);

}  // namespace zelto::icons
