// application/x-www-form-urlencoded, the format of query strings made of name=value pairs.
// https://url.spec.whatwg.org/#application/x-www-form-urlencoded
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto::url {

// https://url.spec.whatwg.org/#concept-urlencoded-byte-serializer
// Encodes each byte of `bytes` (UTF-8 text): ASCII letters, digits, "*", "-", "." and "_" stay as
// they are, U+0020 SPACE becomes "+", and every other byte becomes "%" and two upper-case hex
// digits ("~" becomes "%7E", "é" becomes "%C3%A9").
std::string form_urlencode(std::string_view bytes);

// https://url.spec.whatwg.org/#concept-urlencoded-serializer
// "name=value" pairs, each side encoded with form_urlencode(), joined with "&".
std::string form_urlencoded_serialize(
    const std::vector<std::pair<std::string, std::string>>& tuples);

// https://url.spec.whatwg.org/#concept-urlencoded-parser
// Splits on "&" (dropping empty pieces), then on the first "="; reads "+" as a space and "%XX" as
// a byte, and the bytes as UTF-8 (ill-formed sequences become U+FFFD). The inverse of
// form_urlencoded_serialize() for UTF-8 text.
std::vector<std::pair<std::string, std::string>> form_urlencoded_parse(std::string_view input);

}  // namespace zelto::url
