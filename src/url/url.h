// URLs as the WHATWG URL Standard defines them: the URL record, the basic URL parser, the URL
// serializer, origins and the getters of the URL API.
// https://url.spec.whatwg.org/
//
// Every Url that exists was produced by parse() and is valid; there is no empty or invalid Url.
// Text is UTF-8 throughout. Parsed components are ASCII: the parser percent-encodes everything
// else, and domains come out of UTS #46 in their ASCII ("xn--") form.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "url/host.h"
#include "url/parse_error.h"

namespace zelto::url {

namespace detail {
class BasicUrlParser;
}

enum class ExcludeFragment : bool { No, Yes };

// https://url.spec.whatwg.org/#concept-url
class Url {
 public:
  // https://url.spec.whatwg.org/#concept-url-serializer
  std::string serialize(ExcludeFragment exclude_fragment = ExcludeFragment::No) const;
  // https://url.spec.whatwg.org/#dom-url-href
  std::string href() const { return serialize(); }
  // https://url.spec.whatwg.org/#dom-url-origin
  // The ASCII serialization of the URL's origin; "null" for an opaque origin.
  std::string origin() const;

  // https://url.spec.whatwg.org/#dom-url-protocol
  std::string protocol() const { return m_scheme + ":"; }
  // https://url.spec.whatwg.org/#dom-url-username
  std::string username() const { return m_username; }
  // https://url.spec.whatwg.org/#dom-url-password
  std::string password() const { return m_password; }
  // https://url.spec.whatwg.org/#dom-url-host
  std::string host() const;
  // https://url.spec.whatwg.org/#dom-url-hostname
  std::string hostname() const;
  // https://url.spec.whatwg.org/#dom-url-port
  std::string port() const;
  // https://url.spec.whatwg.org/#dom-url-pathname
  std::string pathname() const { return serialize_path(); }
  // https://url.spec.whatwg.org/#dom-url-search
  std::string search() const;
  // https://url.spec.whatwg.org/#dom-url-hash
  std::string hash() const;

  // The URL record's fields.
  // https://url.spec.whatwg.org/#concept-url-scheme
  // "A URL's scheme is an ASCII string that identifies the type of URL": lower case, no colon.
  const std::string& scheme() const { return m_scheme; }
  // https://url.spec.whatwg.org/#concept-url-host
  // "A URL's host is null or a host."
  const std::optional<Host>& host_record() const { return m_host; }
  // The host serializer applied to the host; nullopt when the host is null.
  std::optional<std::string> serialized_host() const;
  // https://url.spec.whatwg.org/#concept-url-port
  // "A URL's port is either null or a 16-bit unsigned integer that identifies a networking port."
  // Null also when the port given is the scheme's default port.
  std::optional<std::uint16_t> port_number() const { return m_port; }
  // https://url.spec.whatwg.org/#concept-url-query
  // "A URL's query is either null or an ASCII string."
  const std::optional<std::string>& query() const { return m_query; }
  // https://url.spec.whatwg.org/#concept-url-fragment
  // "A URL's fragment is either null or an ASCII string."
  const std::optional<std::string>& fragment() const { return m_fragment; }
  // https://url.spec.whatwg.org/#url-opaque-path
  bool has_opaque_path() const { return std::holds_alternative<std::string>(m_path); }
  // https://url.spec.whatwg.org/#is-special
  bool is_special() const;
  // https://url.spec.whatwg.org/#include-credentials
  bool includes_credentials() const { return !m_username.empty() || !m_password.empty(); }

  // Appends one name/value pair to the query, each encoded with the
  // application/x-www-form-urlencoded byte serializer (url/form_urlencoded.h). A null query
  // becomes the empty string first; "&" goes before the pair only if the query already holds
  // text. For example, with name "mailto" and value "mailto:?subject=Hi%20there", the query
  // "" becomes "mailto=mailto%3A%3Fsubject%3DHi%2520there".
  void append_query_pair(std::string_view name, std::string_view value);

  // https://url.spec.whatwg.org/#concept-url-equals
  // Equal when their serializations (fragments included) are equal.
  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

 private:
  friend class detail::BasicUrlParser;
  Url() = default;

  // https://url.spec.whatwg.org/#url-path-serializer
  std::string serialize_path() const;

  // "A URL's scheme is an ASCII string that identifies the type of URL and can be used to
  // dispatch a URL for further processing after parsing. It is initially the empty string."
  std::string m_scheme;
  // "A URL's username is an ASCII string identifying a username. It is initially the empty
  // string."
  std::string m_username;
  // "A URL's password is an ASCII string identifying a password. It is initially the empty
  // string."
  std::string m_password;
  // "A URL's host is null or a host. It is initially null."
  std::optional<Host> m_host;
  // "A URL's port is either null or a 16-bit unsigned integer that identifies a networking port.
  // It is initially null."
  std::optional<std::uint16_t> m_port;
  // "A URL's path is either a URL path segment or a list of zero or more URL path segments,
  // usually identifying a location. It is initially « »."
  // The string alternative is an opaque path.
  std::variant<std::vector<std::string>, std::string> m_path;
  // "A URL's query is either null or an ASCII string. It is initially null."
  std::optional<std::string> m_query;
  // "A URL's fragment is either null or an ASCII string. It is initially null."
  std::optional<std::string> m_fragment;
};

// https://url.spec.whatwg.org/#concept-url-parser
// Parses `input` (UTF-8) against `base`, which may be null. Ill-formed UTF-8 in `input` is read as
// U+FFFD, as a conversion to a string of scalar values would.
[[nodiscard]] std::expected<Url, ParseError> parse(std::string_view input,
                                                   const Url* base = nullptr);

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme);

// https://url.spec.whatwg.org/#default-port
// The default port of a special scheme; nullopt for "file" and every other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace zelto::url
