// application/x-www-form-urlencoded: the parser on any bytes, and the serializer on any pairs of
// text. Input: the bytes to parse; the same bytes cut at NUL are also the names and values of
// pairs to serialize.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "property.h"
#include "url/form_urlencoded.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace {

using zelto::fuzz::require;
namespace url = zelto::url;
using Pairs = std::vector<std::pair<std::string, std::string>>;

bool is_form_urlencoded_text(std::string_view text) {
  return std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           std::string_view("*-._+%=&").find(c) != std::string_view::npos;
  });
}

void check_round_trip(const Pairs& pairs, std::string_view input) {
  const std::string serialized = url::form_urlencoded_serialize(pairs);
  require(is_form_urlencoded_text(serialized),
          "the serializer writes only unreserved characters, escapes and separators", serialized);
  require(url::form_urlencoded_parse(serialized) == pairs,
          "the serializer's output parses back to the same pairs", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zelto::fuzz::as_text(data, size);

  const Pairs parsed = url::form_urlencoded_parse(input);
  for (const auto& [name, value] : parsed) {
    require(url::is_well_formed_utf8(name) && url::is_well_formed_utf8(value),
            "parsed names and values are UTF-8", input);
  }
  check_round_trip(parsed, input);

  // Any bytes: encoding and then decoding (with "+" read as a space) gives them back.
  std::string encoded = url::form_urlencode(input);
  std::ranges::replace(encoded, '+', ' ');
  require(url::percent_decode(encoded) == input, "form-urlencoding any bytes decodes to them",
          input);

  Pairs made;
  const auto texts = zelto::fuzz::fields(input, '\0', 32);
  for (std::size_t i = 0; i < texts.size(); i += 2) {
    made.emplace_back(url::utf8_decode_without_bom(texts[i]),
                      i + 1 < texts.size() ? url::utf8_decode_without_bom(texts[i + 1]) : "");
  }
  check_round_trip(made, input);
  return 0;
}
