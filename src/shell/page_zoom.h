// The page zoom the user chooses: the steps a browser offers, and the small settings file that
// keeps the choice between runs. The level is a whole percentage and always one of the steps.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zelto::shell::zoom {

// The steps browsers use, from 67 % to 300 %.
inline constexpr std::array<int, 12> kSteps = {67,  75,  80,  90,  100, 110,
                                               125, 150, 175, 200, 250, 300};
inline constexpr int kDefault = 100;

// The step after `percent` going up or down; the last step stays where it is.
int step_in(int percent);
int step_out(int percent);

// The level a settings file's text holds: the key "zoom" in the group "[page]", a whole
// percentage from the first step to the last, taken to the nearest step. Anything else (no such
// key, no number, a number out of range) is a broken setting and means 100 %.
int parse_settings(std::string_view text);

// The text of a settings file that holds `percent`.
std::string settings_text(int percent);

// The level kept in the file at `path`: 100 % when the file is missing or cannot be read.
int read_settings(const std::filesystem::path& path);

// Keeps `percent` in the file at `path`, making its folder when missing. The file is replaced
// whole (a new file renamed over it), so a reader never sees half of it.
Result<> write_settings(const std::filesystem::path& path, int percent);

}  // namespace zelto::shell::zoom
