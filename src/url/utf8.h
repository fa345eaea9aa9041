// Reading bytes as UTF-8 text. Our strings hold text as UTF-8; these helpers turn arbitrary bytes
// into well-formed UTF-8 the way the WHATWG Encoding Standard's UTF-8 decoder does.
#pragma once

#include <string>
#include <string_view>

namespace zelto::url {

// https://encoding.spec.whatwg.org/#utf-8-decode-without-bom
// Returns the decoded text as well-formed UTF-8: each maximal ill-formed subsequence of `bytes`
// becomes one U+FFFD REPLACEMENT CHARACTER. A leading byte order mark is kept (U+FEFF).
std::string utf8_decode_without_bom(std::string_view bytes);

// Whether `bytes` is well-formed UTF-8 (Unicode Standard, table 3-7): exactly when
// utf8_decode_without_bom() would give it back unchanged.
bool is_well_formed_utf8(std::string_view bytes);

}  // namespace zelto::url
