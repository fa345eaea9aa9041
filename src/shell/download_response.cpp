#include "shell/download_response.h"

#include <algorithm>

#include "shell/download_names.h"

namespace zelto::shell {
namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::string_view trim_http_whitespace(std::string_view value) {
  constexpr std::string_view kWhitespace = " \t";
  const auto first = value.find_first_not_of(kWhitespace);
  if (first == std::string_view::npos)
    return {};
  return value.substr(first, value.find_last_not_of(kWhitespace) - first + 1);
}

bool is_attachment(std::optional<std::string_view> content_disposition) {
  if (!content_disposition)
    return false;
  const std::string_view type = content_disposition->substr(0, content_disposition->find(';'));
  return equals_ignoring_ascii_case(trim_http_whitespace(type), "attachment");
}

bool sent_unencoded(std::optional<std::string_view> content_encoding) {
  if (!content_encoding)
    return true;
  const std::string_view encoding = trim_http_whitespace(*content_encoding);
  return encoding.empty() || equals_ignoring_ascii_case(encoding, "identity");
}

std::string download_file_name(std::string_view engine_suggestion, bool server_named_it,
                               std::optional<std::string_view> proposed) {
  if (server_named_it || !proposed)
    return std::string(engine_suggestion);
  std::string name = safe_file_name(*proposed);
  name.erase(0, name.find_first_not_of(". "));
  return name.empty() ? std::string(engine_suggestion) : name;
}

}  // namespace zelto::shell
