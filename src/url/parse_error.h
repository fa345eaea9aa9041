// Why a URL did not parse. ada, which parses, reports only that the input is not a URL; the one
// reason told apart here is the one about how parse() was called rather than about the text.
#pragma once

#include <string_view>

namespace zelto::url {

enum class ParseError {
  // https://url.spec.whatwg.org/#validation-error-table, "missing-scheme-non-relative-URL": the
  // input has no scheme and is a relative reference, but there is no base it can be resolved
  // against (no base, or one with an opaque path such as "mailto:…").
  MissingSchemeNonRelativeUrl,
  // Every other failure: a bad host, port or scheme, a special URL without a host, and so on.
  InvalidUrl,
};

// The error's name: "missing-scheme-non-relative-URL" as the Standard's table writes it, or
// "invalid URL".
std::string_view name(ParseError error);

}  // namespace zelto::url
