// JSON string literals, for handing text to scripts.
#pragma once

#include <string>
#include <string_view>

namespace zelto::url {

// The text as a JSON string literal (RFC 8259), double quotes included. Escapes '"' as \",
// '\' as \\, U+0008 \b, U+0009 \t, U+000A \n, U+000C \f, U+000D \r and the other U+0000 to U+001F
// as \u00xx (lower-case hex). Everything else, "/", U+007F and all non-ASCII included, is copied
// as it is. `utf8` should be UTF-8; ill-formed sequences come out as U+FFFD so that the literal is
// always well-formed UTF-8.
//
// The literal cannot end before its closing quote, but it can hold "</script>": when writing it
// into HTML rather than handing it to a script evaluator, escape "<" as well.
std::string json_string_literal(std::string_view utf8);

}  // namespace zelto::url
