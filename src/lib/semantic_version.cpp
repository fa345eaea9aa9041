#include "lib/semantic_version.h"

#include <charconv>
#include <string>

#include "url/ascii.h"

namespace zelto {
namespace {

using url::is_ascii_digit;

bool is_identifier_char(char c) {
  return url::is_ascii_alphanumeric(c) || c == '-';
}

// A numeric part: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text[0] == '0'))
    return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// Dot-separated identifiers, none empty; numeric pre-release identifiers have no leading zero.
bool valid_identifiers(std::string_view text, bool numeric_without_leading_zero) {
  if (text.empty())
    return false;
  std::size_t start = 0;
  while (true) {
    const auto dot = text.find('.', start);
    const std::string_view part = text.substr(start, dot - start);
    if (part.empty())
      return false;
    bool all_digits = true;
    for (char c : part) {
      if (!is_identifier_char(c))
        return false;
      all_digits = all_digits && is_ascii_digit(c);
    }
    if (numeric_without_leading_zero && all_digits && part.size() > 1 && part[0] == '0') {
      return false;
    }
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<shell::SemanticVersion> parse_semantic_version(std::string_view text) {
  shell::SemanticVersion version;
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (!valid_identifiers(version.build, false))
      return std::nullopt;
    text = text.substr(0, plus);
  }
  if (const auto minus = text.find('-'); minus != std::string_view::npos) {
    version.pre_release = std::string(text.substr(minus + 1));
    if (!valid_identifiers(version.pre_release, true))
      return std::nullopt;
    text = text.substr(0, minus);
  }
  const auto first_dot = text.find('.');
  const auto second_dot =
      first_dot == std::string_view::npos ? first_dot : text.find('.', first_dot + 1);
  if (second_dot == std::string_view::npos)
    return std::nullopt;
  auto major = parse_number(text.substr(0, first_dot));
  auto minor = parse_number(text.substr(first_dot + 1, second_dot - first_dot - 1));
  auto patch = parse_number(text.substr(second_dot + 1));
  if (!major || !minor || !patch)
    return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

}  // namespace zelto
