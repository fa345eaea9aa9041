/*
 * Moves a zoom percentage along the ascending kSteps table and keeps it in a small key file.
 * Reading goes from bytes to text to number to step: read_settings loads the file and
 * parse_settings picks the value and snaps it. Whatever cannot be used on that way ends as
 * kDefault with no error, while write_settings reports its failures. Nothing is held between
 * calls.
 */
#include "shell/page_zoom.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "url/ascii.h"

namespace zelto::shell::zoom {
namespace {

constexpr std::string_view kGroup = "[page]";
constexpr std::string_view kKey = "zoom";

std::string_view trim(std::string_view text) {
  return url::strip(text, " \t\r");
}

int nearest_step(int percent) {
  // Ties go to the lower step: it keeps more of the page in view.
  return *std::ranges::min_element(
      kSteps, [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
}

// The whole text must be the number: "125%", "12.5", an empty text and a value too large for int
// all give nothing.
std::optional<int> whole_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

}  // namespace

// upper_bound finds the first step strictly above, so 100 and 105 both give 110.
int step_in(int percent) {
  const auto next = std::ranges::upper_bound(kSteps, percent);
  return next == kSteps.end() ? kSteps.back() : *next;
}

// lower_bound finds the first step not below, and the one before it is strictly lower: 100 gives
// 90, 105 gives 100.
int step_out(int percent) {
  const auto at = std::ranges::lower_bound(kSteps, percent);
  return at == kSteps.begin() ? kSteps.front() : *std::prev(at);
}

int parse_settings(std::string_view text) {
  bool in_group = false;
  std::optional<int> found;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    // A last line without a newline is still parsed; emptying the text then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';')
      continue;
    if (line.front() == '[') {
      in_group = line == kGroup;
      continue;
    }
    const auto equals = line.find('=');
    if (!in_group || equals == std::string_view::npos || trim(line.substr(0, equals)) != kKey)
      continue;
    // The last one counts, as in any key file.
    found = whole_number(trim(line.substr(equals + 1)));
  }
  // The range is checked before rounding, so 60 means 100 and not 67. A bad last value also
  // discards a good earlier one.
  if (!found || *found < kSteps.front() || *found > kSteps.back())
    return kDefault;
  return nearest_step(*found);
}

std::string settings_text(int percent) {
  std::ostringstream text;
  text << "# Kept by Zelto: the page zoom, in percent.\n"
       << kGroup << '\n'
       << kKey << '=' << percent << '\n';
  return text.str();
}

int read_settings(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return kDefault;
  // A settings file is a few dozen bytes: whatever is much larger is not one.
  constexpr std::size_t kLargest = 4096;
  // One byte over the limit, so that a file too large shows in the count read.
  std::string text(kLargest + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short file sets the end and fail flags as a matter of course; only bad() means a read error.
  if (file.bad())
    return kDefault;
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kLargest)
    return kDefault;
  return parse_settings(text);
}

Result<> write_settings(const std::filesystem::path& path, int percent) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error)
    return fail("cannot make " + path.parent_path().string() + ": " + error.message());
  std::filesystem::path temporary = path;
  temporary += ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << settings_text(percent);
    // Closing flushes the buffer, so a full disk shows in the check below, before the old file is
    // replaced.
    file.close();
    if (!file)
      return fail("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    // Copied first, because remove() overwrites the error code.
    const std::string reason = error.message();
    std::filesystem::remove(temporary, error);
    return fail("cannot replace " + path.string() + ": " + reason);
  }
  return {};
}

}  // namespace zelto::shell::zoom
