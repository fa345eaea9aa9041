// What a download's HTTP response says about saving it: whether it is an attachment, whether its
// body arrived as sent, and which name it is saved under.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelto::shell {

// `value` without the spaces and tabs that HTTP allows around a header value or its parts.
std::string_view trim_http_whitespace(std::string_view value);

// Content-Disposition: attachment. Only the disposition type counts, compared without regard to
// case, so a header whose parameters do not parse still makes an attachment (as in WebKit).
bool is_attachment(std::optional<std::string_view> content_disposition);

// Content-Length counts the bytes on the wire, while the engine counts what it wrote after undoing
// any Content-Encoding: the two compare only when the body was sent as it is (no encoding, an
// empty one, or "identity").
bool sent_unencoded(std::optional<std::string_view> content_encoding);

// Whether a body that the engine reports as finished is shorter than its Content-Length said: some
// engines report a connection closed early as a finished download. Only a body sent as it is
// (sent_unencoded) can be compared; a length that is unknown (not positive) compares with nothing.
bool cut_short(std::int64_t content_length, std::optional<std::string_view> content_encoding,
               std::uintmax_t received);

// The name to save a download under. A file name the server gave (Content-Disposition) comes
// first, then the one a same-origin link's download attribute proposed, then the engine's own
// suggestion, derived from the address. The engine strips directories and leading dots from its
// suggestion; a proposed name gets the same treatment, and one left empty by it is not used.
std::string download_file_name(std::string_view engine_suggestion, bool server_named_it,
                               std::optional<std::string_view> proposed);

}  // namespace zelto::shell
