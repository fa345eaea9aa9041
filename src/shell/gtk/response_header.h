// Reading one header of a response that WebKit received.
#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string_view>

namespace zelto::shell::gtk {

// The header's value, valid while the response lives; nullopt when the response has no headers
// (not HTTP) or not this one.
inline std::optional<std::string_view> response_header(WebKitURIResponse* response,
                                                       const char* name) {
  SoupMessageHeaders* headers =
      response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
  if (value == nullptr)
    return std::nullopt;
  return std::string_view(value);
}

}  // namespace zelto::shell::gtk
