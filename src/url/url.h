// URLs as the WHATWG URL Standard defines them: parsing, the getters of the URL API, and the few
// parts of the URL record the application looks at. ada (third_party/ada) does the parsing and
// serialising; this is the project's small face over it.
// https://url.spec.whatwg.org/
//
// Every Url that exists was produced by parse() and is valid; there is no empty or invalid Url.
// Text is UTF-8 throughout. A Url's text is ASCII: the parser percent-encodes everything else,
// and domains come out of UTS #46 in their ASCII ("xn--") form.
#pragma once

#include <ada.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "url/parse_error.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#concept-url
class Url {
 public:
  // https://url.spec.whatwg.org/#dom-url-href
  // The URL serializer's output, fragment included.
  std::string href() const { return std::string(m_url.get_href()); }
  // https://url.spec.whatwg.org/#dom-url-origin
  // The ASCII serialization of the URL's origin; "null" for an opaque origin.
  std::string origin() const { return m_url.get_origin(); }
  // https://url.spec.whatwg.org/#dom-url-protocol
  std::string protocol() const { return std::string(m_url.get_protocol()); }
  // https://url.spec.whatwg.org/#dom-url-username
  std::string username() const { return std::string(m_url.get_username()); }
  // https://url.spec.whatwg.org/#dom-url-password
  std::string password() const { return std::string(m_url.get_password()); }
  // https://url.spec.whatwg.org/#dom-url-host
  std::string host() const { return std::string(m_url.get_host()); }
  // https://url.spec.whatwg.org/#dom-url-hostname
  std::string hostname() const { return std::string(m_url.get_hostname()); }
  // https://url.spec.whatwg.org/#dom-url-port
  // Empty also when the port given is the scheme's default port.
  std::string port() const { return std::string(m_url.get_port()); }
  // https://url.spec.whatwg.org/#dom-url-pathname
  std::string pathname() const { return std::string(m_url.get_pathname()); }
  // https://url.spec.whatwg.org/#dom-url-search
  std::string search() const { return std::string(m_url.get_search()); }
  // https://url.spec.whatwg.org/#dom-url-hash
  std::string hash() const { return std::string(m_url.get_hash()); }

  // https://url.spec.whatwg.org/#concept-url-scheme
  // "A URL's scheme is an ASCII string that identifies the type of URL": lower case, no colon.
  std::string_view scheme() const {
    const std::string_view protocol = m_url.get_protocol();
    return protocol.substr(0, protocol.size() - 1);
  }
  // https://url.spec.whatwg.org/#concept-host-serializer applied to
  // https://url.spec.whatwg.org/#concept-url-host: nullopt when the host is null (no "//"
  // authority, as in "mailto:…"), "" for the empty host (as in "file:///…").
  std::optional<std::string> serialized_host() const;
  // https://url.spec.whatwg.org/#concept-url-query
  // "A URL's query is either null or an ASCII string": nullopt without "?", "" for a bare "?".
  std::optional<std::string> query() const;
  // https://url.spec.whatwg.org/#url-opaque-path
  // True for URLs such as "mailto:…" and "data:…", whose path is one string after the scheme.
  bool has_opaque_path() const { return m_url.has_opaque_path; }

  // Appends one name/value pair to the query, each encoded with the
  // application/x-www-form-urlencoded byte serializer (url/form_urlencoded.h). A null query
  // becomes the empty string first; "&" goes before the pair only if the query already holds
  // text. For example, with name "mailto" and value "mailto:?subject=Hi%20there", the query
  // "" becomes "mailto=mailto%3A%3Fsubject%3DHi%2520there".
  void append_query_pair(std::string_view name, std::string_view value);

  // https://url.spec.whatwg.org/#concept-url-equals
  // Equal when their serializations (fragments included) are equal.
  friend bool operator==(const Url& a, const Url& b) {
    return a.m_url.get_href() == b.m_url.get_href();
  }

 private:
  friend std::expected<Url, ParseError> parse(std::string_view input, const Url* base);
  explicit Url(ada::url_aggregator url) : m_url(std::move(url)) {}

  // Valid: only parse() makes a Url, from a successful parse.
  ada::url_aggregator m_url;
};

// https://url.spec.whatwg.org/#concept-url-parser
// Parses `input` (UTF-8) against `base`, which may be null. Ill-formed UTF-8 in `input` is read as
// U+FFFD, as a conversion to a string of scalar values would.
[[nodiscard]] std::expected<Url, ParseError> parse(std::string_view input,
                                                   const Url* base = nullptr);

}  // namespace zelto::url
