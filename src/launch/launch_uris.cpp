#include "launch/launch_uris.h"

#include <cstddef>
#include <vector>

#include "url/ascii.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace zelto::launch {
namespace {

using url::is_ascii_alpha;
using url::is_ascii_alphanumeric;

// A scheme as the toolkit recognises one: a letter, then letters, digits, "+", "-" or ".", then
// ":".
bool has_scheme(std::string_view argument) {
  if (argument.empty() || !is_ascii_alpha(argument[0]))
    return false;
  std::size_t at = 1;
  while (at < argument.size() && (is_ascii_alphanumeric(argument[at]) || argument[at] == '+' ||
                                  argument[at] == '-' || argument[at] == '.'))
    ++at;
  return at < argument.size() && argument[at] == ':';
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
      if (!parts.empty())
        parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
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
  for (const char c : normalised_absolute_path(absolute_path)) {
    if (is_path_safe(c)) {
      uri += c;
    } else {
      url::percent_encode(static_cast<unsigned char>(c), uri);
    }
  }
  return uri;
}

}  // namespace

std::string uri_for_launch_argument(std::string_view argument, std::string_view working_folder) {
  if (argument.starts_with('/'))
    return file_uri(argument);
  if (has_scheme(argument))
    return url::utf8_decode_without_bom(argument);
  // From the root folder, "/" + "/" + argument would start with the two slashes POSIX leaves to
  // the system, which GIO does not make of it either.
  std::string path(working_folder);
  if (!path.ends_with('/'))
    path += '/';
  path += argument;
  return file_uri(path);
}

}  // namespace zelto::launch
