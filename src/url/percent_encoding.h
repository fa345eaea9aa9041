// Percent-encoding and -decoding as the WHATWG URL Standard defines them.
// https://url.spec.whatwg.org/#percent-encoded-bytes
//
// Text is UTF-8, so "UTF-8 percent-encode a code point" is the same as percent-encoding each of
// its bytes: every percent-encode set below contains all code points above U+007E, and every byte
// of a non-ASCII code point is 0x80 or more.
#pragma once

#include <string>
#include <string_view>

namespace zelto::url {

// https://url.spec.whatwg.org/#c0-control-percent-encode-set
// Each set contains the one before it in this list, plus the code points named on it.
enum class PercentEncodeSet {
  C0Control,       // C0 controls and all code points greater than U+007E (~).
  Fragment,        // C0 control + U+0020 SPACE, ", <, >, `.
  Query,           // C0 control + U+0020 SPACE, ", #, <, >.
  SpecialQuery,    // query + '.
  Path,            // query + ?, ^, `, {, }.
  Userinfo,        // path + /, :, ;, =, @, [ to ^, |.
  Component,       // userinfo + $ to &, +, ,.
  FormUrlencoded,  // component + !, ' to ), ~.
};

// Whether the byte `byte` (a code point below U+0080, or any byte of a UTF-8 sequence) is in `set`.
bool in_percent_encode_set(PercentEncodeSet set, unsigned char byte);

enum class SpaceAsPlus : bool { No, Yes };

// https://url.spec.whatwg.org/#string-percent-encode-after-encoding
// With UTF-8 as the encoding: each byte of `input` that is in `set` becomes "%" and two upper-case
// hex digits, except U+0020 SPACE, which becomes "+" when `space_as_plus` is Yes.
std::string percent_encode_after_encoding(std::string_view input, PercentEncodeSet set,
                                          SpaceAsPlus space_as_plus = SpaceAsPlus::No);

// https://url.spec.whatwg.org/#string-utf-8-percent-encode
std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set);

// https://url.spec.whatwg.org/#percent-encode
// Appends "%" and the byte as two upper-case hex digits to `output`.
void percent_encode(unsigned char byte, std::string& output);

// https://url.spec.whatwg.org/#percent-decode
// Returns bytes, which need not be UTF-8; "%" not followed by two hex digits is kept as is.
std::string percent_decode(std::string_view input);

}  // namespace zelto::url
