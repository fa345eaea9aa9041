#include "icons/envelope.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zelto::icons {
namespace {

// All geometry in units of the 32 px icon: the envelope is 20×16 and centred.
constexpr double kGrid = 32.0;
constexpr double kLeft = 6.0;
constexpr double kRight = 26.0;
constexpr double kTop = 8.0;
constexpr double kBottom = 24.0;
// 1.5 units keeps one crisp pixel plus an antialiased half pixel at 32 px, so the outline
// stays visible on the small size without swallowing the envelope's interior.
constexpr double kStroke = 1.5;
constexpr double kApexX = (kLeft + kRight) / 2.0;
constexpr double kApexY = (kTop + kBottom) / 2.0;

// 8×8 samples per pixel gives 65 coverage levels, more than enough for 8-bit edges.
constexpr int kSamplesPerAxis = 8;

struct Point {
  double x;
  double y;
};

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double t =
      std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool inside_box(Point p, double left, double top, double right, double bottom) {
  return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
}

// Whether a point (in grid units) is painted white.
bool on_envelope(Point p) {
  // Everything, including the flap's round caps, is clipped to the envelope's outer edge so
  // the outline keeps square corners.
  if (!inside_box(p, kLeft, kTop, kRight, kBottom)) {
    return false;
  }
  // The rectangle is a ring inset from the outer edge, so its outer edge lands exactly on the
  // pixel grid at 32 px.
  if (!inside_box(p, kLeft + kStroke, kTop + kStroke, kRight - kStroke, kBottom - kStroke)) {
    return true;
  }
  // The flap runs from the middle of the stroke at each top corner down to the centre.
  constexpr double kHalf = kStroke / 2.0;
  constexpr Point kApex{kApexX, kApexY};
  return distance_to_segment(p, {kLeft + kHalf, kTop + kHalf}, kApex) <= kHalf ||
         distance_to_segment(p, {kRight - kHalf, kTop + kHalf}, kApex) <= kHalf;
}

std::uint8_t blend_white(std::uint8_t field, double coverage) {
  return static_cast<std::uint8_t>(std::lround(field + (255.0 - field) * coverage));
}

}  // namespace

RgbaImage draw_envelope(int size) {
  if (size <= 0) {
    throw std::invalid_argument("draw_envelope: size must be positive");
  }
  const double units_per_pixel = kGrid / size;
  RgbaImage image{size, size, {}};
  image.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      int hits = 0;
      for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
        for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
          const Point sample{(column + (sx + 0.5) / kSamplesPerAxis) * units_per_pixel,
                             (row + (sy + 0.5) / kSamplesPerAxis) * units_per_pixel};
          hits += on_envelope(sample) ? 1 : 0;
        }
      }
      const double coverage = hits / double{kSamplesPerAxis * kSamplesPerAxis};
      for (const std::uint8_t channel : kFieldRgb) {
        image.pixels.push_back(blend_white(channel, coverage));
      }
      // Every pixel is opaque: the icon must look the same on any panel or dock background.
      image.pixels.push_back(0xFF);
    }
  }
  return image;
}

}  // namespace zelto::icons
