#include "url/url.h"

#include <string>

#include "url/form_urlencoded.h"

namespace zelto::url {

// https://url.spec.whatwg.org/#special-scheme
bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

// https://url.spec.whatwg.org/#default-port
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp")
    return 21;
  if (scheme == "http" || scheme == "ws")
    return 80;
  if (scheme == "https" || scheme == "wss")
    return 443;
  return std::nullopt;
}

// https://url.spec.whatwg.org/#is-special
bool Url::is_special() const {
  return is_special_scheme(m_scheme);
}

std::optional<std::string> Url::serialized_host() const {
  if (!m_host)
    return std::nullopt;
  return serialize_host(*m_host);
}

// https://url.spec.whatwg.org/#url-path-serializer
std::string Url::serialize_path() const {
  // 1. If url has an opaque path, then return url's path.
  if (const auto* opaque_path = std::get_if<std::string>(&m_path))
    return *opaque_path;
  // 2. Let output be the empty string.
  std::string output;
  // 3. For each segment of url's path: append U+002F (/) followed by segment to output.
  for (const std::string& segment : std::get<std::vector<std::string>>(m_path)) {
    output += '/';
    output += segment;
  }
  // 4. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Url::serialize(ExcludeFragment exclude_fragment) const {
  // 1. Let output be url's scheme and U+003A (:) concatenated.
  std::string output = m_scheme + ":";
  // 2. If url's host is non-null:
  if (m_host) {
    // 1. Append "//" to output.
    output += "//";
    // 2. If url includes credentials, then:
    if (includes_credentials()) {
      // 1. Append url's username to output.
      output += m_username;
      // 2. If url's password is not the empty string, then append U+003A (:), followed by url's
      //    password, to output.
      if (!m_password.empty())
        output += ":" + m_password;
      // 3. Append U+0040 (@) to output.
      output += '@';
    }
    // 3. Append url's host, serialized, to output.
    output += serialize_host(*m_host);
    // 4. If url's port is non-null, append U+003A (:) followed by url's port, serialized, to
    //    output.
    if (m_port) {
      output += ':';
      output += std::to_string(*m_port);
    }
  }
  // 3. If url's host is null, url does not have an opaque path, url's path's size is greater than
  //    1, and url's path[0] is the empty string, then append U+002F (/) followed by U+002E (.) to
  //    output.
  if (!m_host && !has_opaque_path()) {
    const auto& path = std::get<std::vector<std::string>>(m_path);
    if (path.size() > 1 && path[0].empty())
      output += "/.";
  }
  // 4. Append the result of URL path serializing url to output.
  output += serialize_path();
  // 5. If url's query is non-null, append U+003F (?), followed by url's query, to output.
  if (m_query)
    output += "?" + *m_query;
  // 6. If exclude fragment is false and url's fragment is non-null, then append U+0023 (#),
  //    followed by url's fragment, to output.
  if (exclude_fragment == ExcludeFragment::No && m_fragment)
    output += "#" + *m_fragment;
  // 7. Return output.
  return output;
}

// https://url.spec.whatwg.org/#concept-url-origin
// NOTE: Returns the origin's ASCII serialization
// (https://html.spec.whatwg.org/multipage/browsers.html#ascii-serialisation-of-an-origin)
// directly: "null" for an opaque origin, otherwise scheme "://" host, and ":" port if non-null.
std::string Url::origin() const {
  // The origin of a URL url is the origin returned by running these steps, switching on url's
  // scheme:
  if (m_scheme == "blob") {
    // "blob"
    // 1. If url's blob URL entry is non-null, then return url's blob URL entry's environment's
    //    origin.
    // NOTE: We keep no blob URL store, so the blob URL entry is always null.
    // 2. Let pathURL be the result of parsing the result of URL path serializing url.
    const auto path_url = parse(serialize_path());
    // 3. If pathURL is failure, then return a new opaque origin.
    if (!path_url)
      return "null";
    // 4. If pathURL's scheme is "http", "https", or "file", then return pathURL's origin.
    if (path_url->m_scheme == "http" || path_url->m_scheme == "https" ||
        path_url->m_scheme == "file") {
      return path_url->origin();
    }
    // 5. Return a new opaque origin.
    return "null";
  }
  if (m_scheme == "ftp" || m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" ||
      m_scheme == "wss") {
    // "ftp", "http", "https", "ws", "wss"
    // Return the tuple origin (url's scheme, url's host, url's port, null).
    std::string output = m_scheme + "://" + serialize_host(*m_host);
    if (m_port) {
      output += ':';
      output += std::to_string(*m_port);
    }
    return output;
  }
  // "file": Unfortunate as it is, this is left as an exercise to the reader. When in doubt,
  // return a new opaque origin.
  // Otherwise: Return a new opaque origin.
  return "null";
}

// https://url.spec.whatwg.org/#dom-url-host
std::string Url::host() const {
  // 1. Let url be this's URL.
  // 2. If url's host is null, then return the empty string.
  if (!m_host)
    return "";
  // 3. If url's port is null, return url's host, serialized.
  if (!m_port)
    return serialize_host(*m_host);
  // 4. Return url's host, serialized, followed by U+003A (:) and url's port, serialized.
  return serialize_host(*m_host) + ":" + std::to_string(*m_port);
}

// https://url.spec.whatwg.org/#dom-url-hostname
std::string Url::hostname() const {
  // 1. If this's URL's host is null, then return the empty string.
  // 2. Return this's URL's host, serialized.
  return m_host ? serialize_host(*m_host) : "";
}

// https://url.spec.whatwg.org/#dom-url-port
std::string Url::port() const {
  // 1. If this's URL's port is null, then return the empty string.
  // 2. Return this's URL's port, serialized.
  return m_port ? std::to_string(*m_port) : "";
}

// https://url.spec.whatwg.org/#dom-url-search
std::string Url::search() const {
  // 1. If this's URL's query is either null or the empty string, then return the empty string.
  if (!m_query || m_query->empty())
    return "";
  // 2. Return U+003F (?), followed by this's URL's query.
  return "?" + *m_query;
}

// https://url.spec.whatwg.org/#dom-url-hash
std::string Url::hash() const {
  // 1. If this's URL's fragment is either null or the empty string, then return the empty string.
  if (!m_fragment || m_fragment->empty())
    return "";
  // 2. Return U+0023 (#), followed by this's URL's fragment.
  return "#" + *m_fragment;
}

// NOTE: This is what URLSearchParams's append() followed by its update steps does, except that
// the pairs already in the query are kept as written instead of being parsed and serialized again.
void Url::append_query_pair(std::string_view name, std::string_view value) {
  std::string& query = m_query ? *m_query : m_query.emplace();
  if (!query.empty())
    query += '&';
  query += form_urlencode(name);
  query += '=';
  query += form_urlencode(value);
}

}  // namespace zelto::url
