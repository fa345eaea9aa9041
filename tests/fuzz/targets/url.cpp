// The URL layer: parse() with and without a base, the record's getters, and append_query_pair().
// Input: "input", "input<TAB>base", or "input<TAB>base<TAB>name<TAB>value" (the parser drops
// tabs from any URL text, so none is lost by cutting there).
#include <algorithm>
#include <optional>
#include <string>

#include "property.h"
#include "url/form_urlencoded.h"
#include "url/url.h"
#include "url/utf8.h"

namespace {

using zelto::fuzz::require;
namespace url = zelto::url;

// Where char is signed, a byte such as 0xC3 is negative and would pass as below 0x80 without the
// cast.
bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// What holds for every URL there is: its text is ASCII and parses back to the same URL, and the
// getters agree with that text.
void check_url(const url::Url& parsed) {
  const std::string href = parsed.href();
  require(is_ascii(href), "a URL's text is ASCII", href);
  const auto again = url::parse(href);
  require(again.has_value(), "a URL's text parses", href);
  require(*again == parsed, "a URL's text parses to the same URL", href + " -> " + again->href());
  // The URL serves as its own base: text that carries a scheme must come out the same as without
  // one.
  const url::Url base = *again;
  const auto against_itself = url::parse(href, &base);
  require(against_itself && *against_itself == parsed,
          "a URL's text parses to the same URL against any base", href);

  const std::string protocol = parsed.protocol();
  require(protocol == std::string(parsed.scheme()) + ":" && href.starts_with(protocol),
          "the text starts with the scheme and a colon", href);
  const bool has_authority = std::string_view(href).substr(protocol.size()).starts_with("//");
  require(parsed.serialized_host().has_value() == has_authority,
          "a host exactly when the text has an authority", href);
  require(!parsed.has_opaque_path() || (!has_authority && !parsed.pathname().starts_with('/')),
          "an opaque path has no host and does not start with a slash", href);

  const auto query = parsed.query();
  const std::string search = parsed.search();
  require(query ? search == (query->empty() ? "" : "?" + *query) : search.empty(),
          "search is the query after a question mark", href);
  require(!query || href.find('?') != std::string::npos, "a query comes after a question mark",
          href);
  require(href.ends_with(parsed.hash()), "the fragment ends the text", href);
}

// Works on a copy, so that `parsed` stays available to compare every other part against.
void check_appended_pair(const url::Url& parsed, std::string_view name, std::string_view value) {
  url::Url appended = parsed;
  appended.append_query_pair(name, value);
  const std::string href = appended.href();
  // An absent query and an empty one are treated alike, so no "&" leads the result: "" gives
  // "b=2", while "a=1" gives "a=1&b=2".
  const std::string before = parsed.query().value_or("");
  const std::string pair = url::form_urlencode(name) + "=" + url::form_urlencode(value);
  require(appended.query() == (before.empty() ? pair : before + "&" + pair),
          "the pair is appended to the query as it was", href);
  // Only the last pair is compared, since the query before it can be any text. Bytes that are not
  // UTF-8 read back as replacements, hence the decoding of both expected values. An empty name and
  // value append "=", which must still count as a pair.
  const auto pairs = url::form_urlencoded_parse(*appended.query());
  require(!pairs.empty() && pairs.back().first == url::utf8_decode_without_bom(name) &&
              pairs.back().second == url::utf8_decode_without_bom(value),
          "the query's last pair reads back as the pair appended", href);
  require(appended.protocol() == parsed.protocol() && appended.host() == parsed.host() &&
              appended.pathname() == parsed.pathname() && appended.hash() == parsed.hash(),
          "appending a pair changes nothing but the query", href);
  // The changed URL must keep all the general rules too.
  check_url(appended);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = zelto::fuzz::fields(zelto::fuzz::as_text(data, size), '\t', 4);
  const std::string_view input = parts[0];

  const auto alone = url::parse(input);
  if (alone)
    check_url(*alone);

  std::optional<url::Url> with_base;
  // A base that does not parse is skipped, as is an input that fails alone: rejecting text is no
  // error in itself.
  if (parts.size() >= 2) {
    if (const auto base = url::parse(parts[1])) {
      const auto resolved = url::parse(input, &*base);
      if (resolved) {
        check_url(*resolved);
        with_base = *resolved;
      } else {
        // Resolving may fail for other reasons, but a missing scheme is excusable only when the
        // base has an opaque path, as "mailto:x" has.
        require(base->has_opaque_path() ||
                    resolved.error() != url::ParseError::MissingSchemeNonRelativeUrl,
                "a relative reference is never short of a base that takes one", parts[1]);
      }
    }
  }

  if (parts.size() >= 4) {
    std::optional<url::Url> target = with_base;
    if (!target && alone)
      target = *alone;
    if (target)
      check_appended_pair(*target, parts[2], parts[3]);
  }
  return 0;
}
