#include "url/url.h"

#include "url/form_urlencoded.h"
#include "url/utf8.h"

namespace zelto::url {
namespace {

// A hierarchical base no real input names: a relative reference resolves against it, and an
// input with a scheme of its own (even a special one, "https:" say) is parsed on its own.
constexpr std::string_view kPlaceholderBase = "zelto-placeholder://base/";

// ada says only that parsing failed. A relative reference that fails for want of a usable base
// parses against a placeholder one; everything else fails there too.
ParseError why_parse_failed(std::string_view input, const Url* base) {
  const bool base_takes_relative_references = base != nullptr && !base->has_opaque_path();
  if (!base_takes_relative_references && ada::can_parse(input, &kPlaceholderBase))
    return ParseError::MissingSchemeNonRelativeUrl;
  return ParseError::InvalidUrl;
}

}  // namespace

std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  // ada takes its input to be UTF-8 and does not promise what it makes of anything else.
  // OPTIMIZATION: checking is enough for the well-formed input that almost every caller has.
  std::string decoded;
  if (!is_well_formed_utf8(input)) {
    decoded = utf8_decode_without_bom(input);
    input = decoded;
  }
  auto parsed = ada::parse<ada::url_aggregator>(input, base != nullptr ? &base->m_url : nullptr);
  if (!parsed)
    return std::unexpected(why_parse_failed(input, base));
  // ada marks the path opaque when a relative Windows drive letter ("C|") replaces the path of a
  // file: base, though the URL has a host and a path of segments. Such a URL would then refuse
  // every relative reference as a base. Its text is right, and parsing that gives the right record.
  // FIXME: drop this once ada's file state leaves the flag alone there.
  if (parsed->has_opaque_path && parsed->has_hostname())
    parsed = ada::parse<ada::url_aggregator>(parsed->get_href());
  return Url(std::move(*parsed));
}

std::optional<std::string> Url::serialized_host() const {
  // ada's host is null exactly when the URL has no authority ("//").
  if (!m_url.has_hostname())
    return std::nullopt;
  return std::string(m_url.get_hostname());
}

std::optional<std::string> Url::query() const {
  if (!m_url.has_search())
    return std::nullopt;
  // get_search() is "" for both a null and an empty query, else "?" and the query.
  const std::string_view search = m_url.get_search();
  return std::string(search.empty() ? search : search.substr(1));
}

// NOTE: This is what URLSearchParams's append() followed by its update steps does, except that
// the pairs already in the query are kept as written instead of being parsed and serialized again.
void Url::append_query_pair(std::string_view name, std::string_view value) {
  std::string query = this->query().value_or("");
  if (!query.empty())
    query += '&';
  query += form_urlencode(name);
  query += '=';
  query += form_urlencode(value);
  // The search setter percent-encodes with the query percent-encode set, which leaves both the
  // parsed query and the form-urlencoded pair as they are; and the new query is never empty, which
  // the setter would take for removing the query. It also drops one leading "?", as the one in
  // front of a search; a query can start with "?" of its own, so one is put in front for it.
  m_url.set_search("?" + query);
}

}  // namespace zelto::url
