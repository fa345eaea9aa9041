#pragma once

#include <cstdint>
#include <span>

namespace zelto::icons {

inline constexpr int kWindowIconSize = 32;

// RGBA, 8 bits each, rows from the top: 32 * 32 * 4 = 4096 bytes.
// Decoded from icons/32x32.png at build time, so the window icon never needs an image
// decoder or a file on disk at run time and always matches the packaged icon.
std::span<const std::uint8_t, 4096> window_icon_rgba();

}  // namespace zelto::icons
