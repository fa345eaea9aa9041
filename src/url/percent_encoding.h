// Percent-encoding and -decoding of single bytes, as the WHATWG URL Standard defines them.
// https://url.spec.whatwg.org/#percent-encoded-bytes
#pragma once

#include <string>
#include <string_view>

namespace zelto::url {

// https://url.spec.whatwg.org/#percent-encode
// Appends "%" and the byte as two upper-case hex digits to `output`.
void percent_encode(unsigned char byte, std::string& output);

// https://url.spec.whatwg.org/#percent-decode
// Returns bytes, which need not be UTF-8; "%" not followed by two hex digits is kept as is.
std::string percent_decode(std::string_view input);

}  // namespace zelto::url
