// Runs the two icon tools as the build does: the decoder must refuse anything but a readable
// 32×32 PNG (failing the build), and the generator must still draw the committed pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icon_test_support.h"
#include "icons/png_codec.h"

namespace zelto::icons::testing {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed again however the test ends.
class ScratchDir {
 public:
  ScratchDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(::testing::TempDir()) /
            (std::string("zelto-icons-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool run(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& arg : argv) {
    command += "'" + arg + "' ";
  }
  return std::system(command.c_str()) == 0;
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string read_text(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

struct DecoderCase {
  const char* what;
  // Puts the input into the scratch directory (or not) and returns its path.
  fs::path (*prepare)(const fs::path& scratch);
  bool accepted;
};

const DecoderCase kDecoderCases[] = {
    {"the 32 px package icon", [](const fs::path&) { return kIconsDir / "32x32.png"; }, true},
    {"a PNG of the wrong size", [](const fs::path&) { return kIconsDir / "128x128.png"; }, false},
    {"a missing file", [](const fs::path& dir) { return dir / "missing.png"; }, false},
    {"an icon container instead of a PNG", [](const fs::path&) { return kIconsDir / "icon.ico"; },
     false},
    {"a PNG cut off after its header",
     [](const fs::path& dir) {
       std::vector<std::uint8_t> bytes = read_bytes(kIconsDir / "32x32.png");
       bytes.resize(64);
       write_bytes(dir / "truncated.png", bytes);
       return dir / "truncated.png";
     },
     false},
};

TEST(IconToCppTest, AcceptsOnlyAReadable32PxPng) {
  for (const DecoderCase& decoder_case : kDecoderCases) {
    SCOPED_TRACE(decoder_case.what);
    const ScratchDir scratch;
    const fs::path output = scratch.path() / "window_icon_rgba.cpp";
    // A leftover from an earlier build must never survive a failed run.
    write_bytes(output, {'s', 't', 'a', 'l', 'e'});

    const bool ok = run({ZELTO_ICON_TO_CPP, decoder_case.prepare(scratch.path()), output});
    EXPECT_EQ(ok, decoder_case.accepted);
    if (decoder_case.accepted) {
      const std::string source = read_text(output);
      EXPECT_NE(source.find("window_icon_rgba()"), std::string::npos);
      EXPECT_NE(source.find("0x41, 0x6F, 0xE8, 0xFF,"), std::string::npos);
    } else {
      EXPECT_FALSE(fs::exists(output));
    }
  }
}

TEST(DrawIconsTest, RedrawsTheCommittedPictures) {
  const ScratchDir scratch;
  ASSERT_TRUE(run({ZELTO_DRAW_ICONS, scratch.path()}));
  for (const char* file : {"icon.icns", "icon.ico"}) {
    EXPECT_TRUE(fs::exists(scratch.path() / file)) << file;
  }
  // Compare pixels, not bytes: another zlib may compress the same picture differently.
  for (const PackagePng& png : kPackagePngs) {
    SCOPED_TRACE(png.file);
    const RgbaImage drawn = decode_png_file(scratch.path() / png.file);
    const RgbaImage committed = decode_png_file(kIconsDir / png.file);
    EXPECT_EQ(drawn.width, committed.width);
    EXPECT_EQ(drawn.height, committed.height);
    EXPECT_TRUE(drawn.pixels == committed.pixels) << "run the 'icons' target and commit the result";
  }
}

TEST(DrawIconsTest, FailsWithoutAWritableDirectory) {
  const ScratchDir scratch;
  EXPECT_FALSE(run({ZELTO_DRAW_ICONS, scratch.path() / "does-not-exist"}));
  EXPECT_FALSE(run({ZELTO_DRAW_ICONS}));
}

}  // namespace
}  // namespace zelto::icons::testing
