/*
 * Maps a ParseError to a string literal, so the returned view never dangles.
 */
#include "url/parse_error.h"

namespace zelto::url {

std::string_view name(ParseError error) {
  switch (error) {
    case ParseError::MissingSchemeNonRelativeUrl:
      return "missing-scheme-non-relative-URL";
    case ParseError::InvalidUrl:
      return "invalid URL";
  }
  // Reached only when error holds no named enumerator.
  return "invalid URL";
}

}  // namespace zelto::url
