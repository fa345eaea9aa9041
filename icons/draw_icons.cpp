// Draws the application icon and writes the package files:
//   32x32.png, 128x128.png, 128x128@2x.png, icon.icns, icon.ico
// Usage: draw_icons OUTPUT_DIR
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <stdexcept>
#include <vector>

#include "icons/containers.h"
#include "icons/envelope.h"
#include "icons/png_codec.h"

namespace {

using zelto::icons::build_icns;
using zelto::icons::build_ico;
using zelto::icons::draw_envelope;
using zelto::icons::encode_png;
using zelto::icons::IcnsEntry;
using zelto::icons::IcoEntry;

// Replaces any existing file. The stream is closed before it is tested, so an error that only
// shows when buffered bytes are flushed is caught along with a failed open or write.
void write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The directory must already exist; it is not created here. All three sizes are drawn and encoded
// before the first write, so a failure in drawing or encoding leaves the directory untouched. A
// failed write, however, leaves the files written before it in place.
void write_icons(const std::filesystem::path& dir) {
  if (!std::filesystem::is_directory(dir)) {
    throw std::runtime_error(dir.string() + " is not a directory");
  }
  const std::vector<std::uint8_t> png32 = encode_png(draw_envelope(32));
  const std::vector<std::uint8_t> png128 = encode_png(draw_envelope(128));
  const std::vector<std::uint8_t> png256 = encode_png(draw_envelope(256));

  write_file(dir / "32x32.png", png32);
  write_file(dir / "128x128.png", png128);
  // The @2x name means 128 points at double density, hence the 256-pixel image.
  write_file(dir / "128x128@2x.png", png256);

  // Both 32 px codes: older readers know 'icp5', newer ones look for 'ic11' (16 pt @2x).
  const std::array icns_entries{
      IcnsEntry{"icp5", png32},
      IcnsEntry{"ic11", png32},
      IcnsEntry{"ic07", png128},
      IcnsEntry{"ic08", png256},
  };
  write_file(dir / "icon.icns", build_icns(icns_entries));

  // The entries hold spans into the PNG vectors above and own no bytes, so those vectors must stay
  // alive and unchanged until the container is built.
  const std::array ico_entries{
      IcoEntry{32, png32},
      IcoEntry{128, png128},
      IcoEntry{256, png256},
  };
  write_file(dir / "icon.ico", build_ico(ico_entries));
}

}  // namespace

// Returns 2 for a wrong argument count and 1 when drawing or writing throws, so a calling build
// step can tell misuse from failure.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: draw_icons OUTPUT_DIR\n";
    return 2;
  }
  try {
    write_icons(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "draw_icons: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
