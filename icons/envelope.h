#pragma once

#include <array>
#include <cstdint>

#include "icons/png_codec.h"

namespace zelto::icons {

// The solid field behind the envelope (opaque, no gradient: it must read at 16 px too).
inline constexpr std::array<std::uint8_t, 3> kFieldRgb{0x41, 0x6F, 0xE8};

// Draws the application icon, a white envelope outline with its flap closed, at size×size.
// Geometry is defined on a 32-unit grid and scaled, so every size shows the same picture with
// proportionally thicker lines rather than an upscaled bitmap.
RgbaImage draw_envelope(int size);

}  // namespace zelto::icons
