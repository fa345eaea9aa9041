// Build-time tool: decodes the 32×32 package icon into a C++ source file that defines
// zelto::icons::window_icon_rgba(), so the application embeds exactly the packaged pixels.
// Usage: icon_to_cpp INPUT.png OUTPUT.cpp
// Exits non-zero (and leaves no OUTPUT behind) if the PNG cannot be read or has the wrong
// size, which fails the build instead of shipping a broken window icon.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "icons/png_codec.h"
#include "icons/window_icon.h"

namespace {

using zelto::icons::kWindowIconSize;

std::string render_source(const zelto::icons::RgbaImage& image, const std::string& origin) {
  constexpr int kBytesPerLine = 16;
  std::ostringstream out;
  out << "// Generated from " << origin << " by zelto-icon-to-cpp. Do not edit.\n"
      << "#include \"icons/window_icon.h\"\n\n"
      << "#include <array>\n\n"
      << "namespace zelto::icons {\n"
      << "namespace {\n\n"
      << "constexpr std::array<std::uint8_t, " << image.pixels.size() << "> kRgba{\n";
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    if (i % kBytesPerLine == 0) {
      out << "   ";
    }
    char byte[8];
    std::snprintf(byte, sizeof byte, " 0x%02X,", image.pixels[i]);
    out << byte;
    if (i % kBytesPerLine == kBytesPerLine - 1 || i + 1 == image.pixels.size()) {
      out << '\n';
    }
  }
  out << "};\n\n"
      << "}  // namespace\n\n"
      << "std::span<const std::uint8_t, 4096> window_icon_rgba() { return kRgba; }\n\n"
      << "}  // namespace zelto::icons\n";
  return out.str();
}

void convert(const std::filesystem::path& input, const std::filesystem::path& output) {
  const zelto::icons::RgbaImage image = zelto::icons::decode_png_file(input);
  if (image.width != kWindowIconSize || image.height != kWindowIconSize) {
    throw std::runtime_error(
        input.string() + " is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
        ", expected " + std::to_string(kWindowIconSize) + "x" + std::to_string(kWindowIconSize));
  }
  // Write beside the target and rename, so an interrupted build never leaves a truncated
  // source that a later build would consider up to date.
  std::filesystem::path partial = output;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << render_source(image, input.filename().string());
    out.close();
    if (!out) {
      throw std::runtime_error("cannot write " + partial.string());
    }
  }
  std::filesystem::rename(partial, output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: icon_to_cpp INPUT.png OUTPUT.cpp\n";
    return 2;
  }
  const std::filesystem::path output = argv[2];
  try {
    convert(argv[1], output);
  } catch (const std::exception& error) {
    std::cerr << "icon_to_cpp: " << error.what() << '\n';
    std::error_code ignored;
    std::filesystem::remove(output, ignored);
    std::filesystem::path partial = output;
    std::filesystem::remove(partial += ".partial", ignored);
    return 1;
  }
  return 0;
}
