/*
 * Judges a download from its response headers and settles its file name. The functions keep no
 * state and treat an absent header as a case of its own. cut_short relies on sent_unencoded, and
 * download_file_name passes a proposed name through safe_file_name first.
 */
#include "shell/download_response.h"

#include "shell/download_names.h"
#include "url/ascii.h"

namespace zelto::shell {

using url::equals_ignoring_ascii_case;

std::string_view trim_http_whitespace(std::string_view value) {
  return url::strip(value, " \t");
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

bool cut_short(std::int64_t content_length, std::optional<std::string_view> content_encoding,
               std::uintmax_t received) {
  // The sign is tested before the cast, since -1 would become a huge unsigned length and make
  // every body look short.
  return content_length > 0 && sent_unencoded(content_encoding) &&
         received < static_cast<std::uintmax_t>(content_length);
}

std::string download_file_name(std::string_view engine_suggestion, bool server_named_it,
                               std::optional<std::string_view> proposed) {
  if (server_named_it || !proposed)
    return std::string(engine_suggestion);
  std::string name = safe_file_name(*proposed);
  // For "..." nothing else is found, npos erases the whole name, and the engine's suggestion is
  // used.
  name.erase(0, name.find_first_not_of(". "));
  return name.empty() ? std::string(engine_suggestion) : name;
}

}  // namespace zelto::shell
