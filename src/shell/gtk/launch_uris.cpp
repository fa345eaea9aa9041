/*
 * Turns one launch argument into a URI made only of valid UTF-8. An argument beginning with "/" is
 * taken as a path, one with a scheme as a URI, and the rest as a path relative to the working
 * folder, tested in that order. Paths are cleaned up as plain text and then percent-encoded byte
 * by byte; URIs keep their text except for bytes that break UTF-8.
 */
#include "shell/gtk/launch_uris.h"

#include <cstddef>
#include <vector>

namespace zelto::shell::gtk {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void append_escaped(std::string& out, unsigned char byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_alphanumeric(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9');
}

// A scheme as the toolkit recognises one: a letter, then letters, digits, "+", "-" or ".", then
// ":".
bool has_scheme(std::string_view argument) {
  if (argument.empty() || !is_ascii_letter(argument[0]))
    return false;
  std::size_t at = 1;
  while (at < argument.size() && (is_ascii_alphanumeric(argument[at]) || argument[at] == '+' ||
                                  argument[at] == '-' || argument[at] == '.'))
    ++at;
  return at < argument.size() && argument[at] == ':';
}

// The length of the valid UTF-8 sequence that starts `text`, or 0: no overlong forms, no
// surrogates, nothing above U+10FFFF.
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length;
  // The second byte usually spans 0x80 to 0xbf; four leads narrow it. For instance E0 80 80 is
  // refused because 0x80 is below 0xa0, and ED A0 80, a surrogate, because 0xa0 is above 0x9f.
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0)
      second_low = 0xa0;
    if (lead == 0xed)
      second_high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0)
      second_low = 0x90;
    if (lead == 0xf4)
      second_high = 0x8f;
  } else {
    return 0;
  }
  // The size test stands first: byte(1) would read past the end of a sequence cut short.
  if (text.size() < length || byte(1) < second_low || byte(1) > second_high)
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf)
      return 0;
  }
  return length;
}

// "." and ".." resolved and repeated or trailing "/" dropped, without asking the file system.
// Exactly two leading slashes stay: POSIX leaves their meaning to the system.
std::string normalised_absolute_path(std::string_view path) {
  const bool double_root = path.starts_with("//") && !path.starts_with("///");
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      // A ".." with nothing left to drop stays at the root: "/a/../../b" gives "/b".
      if (!parts.empty())
        parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Each part brings its own "/", so the second leading slash is all that is seeded here:
  // "//a//b/" becomes "//a/b", while "/a/.." has no parts left and becomes "/".
  std::string normalised = double_root ? "/" : "";
  for (const std::string_view part : parts) {
    normalised += '/';
    normalised += part;
  }
  return parts.empty() ? normalised + "/" : normalised;
}

// Characters left as they are in a file URI's path; everything else is percent-encoded.
bool is_path_safe(char c) {
  return is_ascii_alphanumeric(c) ||
         std::string_view("!$&'()*+,-./:=@_~").find(c) != std::string_view::npos;
}

std::string file_uri(std::string_view absolute_path) {
  std::string uri = "file://";
  // "%" is not in the safe set, so a file named "50%" ends in "50%25" and decodes back to its real
  // name.
  for (const char c : normalised_absolute_path(absolute_path)) {
    if (is_path_safe(c))
      uri += c;
    else
      append_escaped(uri, static_cast<unsigned char>(c));
  }
  return uri;
}

}  // namespace

std::string with_invalid_utf8_escaped(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  while (!text.empty()) {
    if (const std::size_t length = utf8_sequence_length(text); length > 0) {
      valid.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      // One byte only is skipped, so the scan picks up again at the very next one: E2 41 becomes
      // "%E2A".
      append_escaped(valid, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
    }
  }
  return valid;
}

std::string uri_for_launch_argument(std::string_view argument, std::string_view working_folder) {
  if (argument.starts_with('/'))
    return file_uri(argument);
  if (has_scheme(argument))
    return with_invalid_utf8_escaped(argument);
  return file_uri(std::string(working_folder) + "/" + std::string(argument));
}

}  // namespace zelto::shell::gtk
