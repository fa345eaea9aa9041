// ASCII character classes and case, as the WHATWG Infra Standard defines them: locale-free, and
// false for every byte outside ASCII. The one copy for every layer.
#pragma once

#include <algorithm>
#include <string_view>

namespace zelto::url {

constexpr bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_ascii_upper_alpha(char c) {
  return c >= 'A' && c <= 'Z';
}

constexpr bool is_ascii_lower_alpha(char c) {
  return c >= 'a' && c <= 'z';
}

constexpr bool is_ascii_alpha(char c) {
  return is_ascii_upper_alpha(c) || is_ascii_lower_alpha(c);
}

constexpr bool is_ascii_alphanumeric(char c) {
  return is_ascii_digit(c) || is_ascii_alpha(c);
}

constexpr bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The value of a hex digit; only for is_ascii_hex_digit(c).
constexpr unsigned char ascii_hex_value(char c) {
  if (is_ascii_digit(c))
    return static_cast<unsigned char>(c - '0');
  if (c >= 'A' && c <= 'F')
    return static_cast<unsigned char>(c - 'A' + 10);
  return static_cast<unsigned char>(c - 'a' + 10);
}

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";
inline constexpr char kLowerHexDigits[] = "0123456789abcdef";

constexpr char to_ascii_lower(char c) {
  return is_ascii_upper_alpha(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b,
                            [](char x, char y) { return to_ascii_lower(x) == to_ascii_lower(y); });
}

// `text` without the leading and trailing characters that are in `characters`.
constexpr std::string_view strip(std::string_view text, std::string_view characters) {
  const auto first = text.find_first_not_of(characters);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(characters) - first + 1);
}

}  // namespace zelto::url
