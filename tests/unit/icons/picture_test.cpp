// Checks the drawn picture itself: the embedded window icon and every package PNG must show
// the same envelope, scaled, on the opaque blue field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "icon_test_support.h"
#include "icons/png_codec.h"
#include "icons/window_icon.h"

namespace zelto::icons::testing {
namespace {

static_assert(kWindowIconSize * kWindowIconSize * 4 == 4096);
static_assert(decltype(window_icon_rgba())::extent == 4096);

constexpr std::uint8_t kFieldR = 0x41;
constexpr std::uint8_t kFieldG = 0x6F;
constexpr std::uint8_t kFieldB = 0xE8;

struct Pixel {
  std::uint8_t r, g, b, a;
};

// An RGBA picture with its edge length, from whichever source a case names.
struct Picture {
  int size = 0;
  std::vector<std::uint8_t> rgba;

  Pixel at(int x, int y) const {
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                    static_cast<std::size_t>(x)) *
                   4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // The pixel containing a point given in units of the 32 px design grid.
  Pixel at_units(double ux, double uy) const {
    return at(static_cast<int>(ux * size / 32.0), static_cast<int>(uy * size / 32.0));
  }
  double pixels_per_unit() const { return size / 32.0; }
};

bool is_field(Pixel p) {
  return p.r == kFieldR && p.g == kFieldG && p.b == kFieldB;
}

// How much white was blended over the field, estimated from red (the channel with the most
// headroom between field and white).
double white_coverage(Pixel p) {
  return (p.r - kFieldR) / double{0xFF - kFieldR};
}

bool is_near_white(Pixel p) {
  return p.r >= 0xE0 && p.g >= 0xE0 && p.b >= 0xF0;
}

struct PictureSource {
  const char* name;
  Picture (*load)();
};

Picture load_window_icon() {
  const auto rgba = window_icon_rgba();
  return {kWindowIconSize, {rgba.begin(), rgba.end()}};
}

template <int kIndex>
Picture load_package_png() {
  const PackagePng& png = kPackagePngs[kIndex];
  RgbaImage image = decode_png_file(kIconsDir / png.file);
  if (image.width != png.size || image.height != png.size) {
    ADD_FAILURE() << png.file << " is " << image.width << "x" << image.height;
    return {};
  }
  return {png.size, std::move(image.pixels)};
}

// Names the case in test output instead of a byte dump.
void PrintTo(const PictureSource& source, std::ostream* os) {
  *os << source.name;
}

const PictureSource kSources[] = {
    {"window_icon", load_window_icon},
    {"png32", load_package_png<0>},
    {"png128", load_package_png<1>},
    {"png256", load_package_png<2>},
};

class PictureTest : public ::testing::TestWithParam<PictureSource> {
 protected:
  void SetUp() override {
    picture_ = GetParam().load();
    ASSERT_GT(picture_.size, 0);
  }
  Picture picture_;
};

TEST_P(PictureTest, TopLeftPixelIsTheOpaqueField) {
  const Pixel p = picture_.at(0, 0);
  EXPECT_EQ(p.r, kFieldR);
  EXPECT_EQ(p.g, kFieldG);
  EXPECT_EQ(p.b, kFieldB);
  EXPECT_EQ(p.a, 0xFF);
}

TEST_P(PictureTest, EveryPixelIsOpaque) {
  for (int y = 0; y < picture_.size; ++y) {
    for (int x = 0; x < picture_.size; ++x) {
      ASSERT_EQ(picture_.at(x, y).a, 0xFF) << "at " << x << "," << y;
    }
  }
}

// Outside the outline and inside it the field must be untouched, so the outline's bounding
// box is the envelope: 20×16 design units, centred.
TEST_P(PictureTest, OutlineSpansTwentyBySixteenUnitsCentred) {
  int left = picture_.size, right = -1, top = picture_.size, bottom = -1;
  for (int y = 0; y < picture_.size; ++y) {
    for (int x = 0; x < picture_.size; ++x) {
      if (!is_field(picture_.at(x, y))) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  ASSERT_GE(right, 0) << "no envelope drawn";
  const double unit = picture_.pixels_per_unit();
  const double half = picture_.size / 2.0;
  EXPECT_NEAR((right - left + 1) / unit, 20.0, 2.0);
  EXPECT_NEAR((bottom - top + 1) / unit, 16.0, 2.0);
  EXPECT_NEAR(((left + right + 1) / 2.0 - half) / unit, 0.0, 1.0);
  EXPECT_NEAR(((top + bottom + 1) / 2.0 - half) / unit, 0.0, 1.0);
}

// Points of the design grid (32 units across) that must be white or must be the bare field.
struct Landmark {
  const char* what;
  double x, y;
  bool white;
};
constexpr Landmark kLandmarks[] = {
    {"bottom edge, middle", 16.5, 23.5, true},
    {"top edge, middle", 16.5, 8.5, true},
    {"left edge, middle", 6.5, 20.5, true},
    {"right edge, middle", 25.5, 20.5, true},
    {"left flap line, halfway to the centre", 11.4, 12.4, true},
    {"right flap line, halfway to the centre", 20.6, 12.4, true},
    {"flap tip at the centre", 16.0, 15.6, true},
    {"body below the flap", 16.5, 20.5, false},
    {"between the flap lines, under the top edge", 16.5, 11.5, false},
    {"beside the flap, left", 8.5, 14.5, false},
    {"beside the flap, right", 23.5, 14.5, false},
    {"above the envelope", 16.5, 4.5, false},
    {"below the envelope", 16.5, 28.5, false},
    {"left of the envelope", 2.5, 16.5, false},
    {"right of the envelope", 29.5, 16.5, false},
    {"bottom-right corner of the icon", 31.5, 31.5, false},
};

TEST_P(PictureTest, LandmarksAreWhiteOrField) {
  for (const Landmark& landmark : kLandmarks) {
    SCOPED_TRACE(landmark.what);
    const Pixel p = picture_.at_units(landmark.x, landmark.y);
    if (landmark.white) {
      EXPECT_TRUE(is_near_white(p)) << "rgb " << int{p.r} << "," << int{p.g} << "," << int{p.b};
    } else {
      EXPECT_TRUE(is_field(p)) << "rgb " << int{p.r} << "," << int{p.g} << "," << int{p.b};
    }
  }
}

// Walking across one side of the outline: the stroke must be 1.5 units thick at every size
// (drawn, not upscaled), and antialiased with at most one part-covered pixel on each edge -- an
// upscaled 32 px bitmap would show a wide band of half tones instead.
struct StrokeCrossing {
  const char* what;
  double from_x, from_y;  // design units, inside the envelope body below the flap
  int step_x, step_y;     // walking outwards
};
constexpr StrokeCrossing kCrossings[] = {
    {"left side", 16.5, 20.5, -1, 0},
    {"right side", 16.5, 20.5, 1, 0},
    {"bottom side", 16.5, 18.5, 0, 1},
};

TEST_P(PictureTest, OutlineIsEvenlyThickAndCrisp) {
  const double unit = picture_.pixels_per_unit();
  for (const StrokeCrossing& crossing : kCrossings) {
    SCOPED_TRACE(crossing.what);
    int x = static_cast<int>(crossing.from_x * unit);
    int y = static_cast<int>(crossing.from_y * unit);
    double coverage = 0;
    int partial = 0;
    for (; x >= 0 && y >= 0 && x < picture_.size && y < picture_.size;
         x += crossing.step_x, y += crossing.step_y) {
      const double c = white_coverage(picture_.at(x, y));
      coverage += c;
      partial += (c > 0.02 && c < 0.98) ? 1 : 0;
    }
    EXPECT_NEAR(coverage / unit, 1.5, 0.2);
    EXPECT_LE(partial, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(AllSources, PictureTest, ::testing::ValuesIn(kSources),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(PackagePngTest, StoredAsEightBitRgbaNonInterlaced) {
  for (const PackagePng& png : kPackagePngs) {
    SCOPED_TRACE(png.file);
    PngHeader header{};
    ASSERT_TRUE(read_png_header(read_bytes(kIconsDir / png.file), header));
    EXPECT_EQ(header.width, static_cast<std::uint32_t>(png.size));
    EXPECT_EQ(header.height, static_cast<std::uint32_t>(png.size));
    EXPECT_EQ(header.bit_depth, 8);
    EXPECT_EQ(header.colour_type, 6);  // truecolour with alpha
    EXPECT_EQ(header.interlace, 0);
  }
}

TEST(WindowIconTest, IsTheDecodedPackageIcon) {
  const RgbaImage packaged = decode_png_file(kIconsDir / "32x32.png");
  const auto embedded = window_icon_rgba();
  EXPECT_TRUE(
      std::equal(embedded.begin(), embedded.end(), packaged.pixels.begin(), packaged.pixels.end()));
}

}  // namespace
}  // namespace zelto::icons::testing
