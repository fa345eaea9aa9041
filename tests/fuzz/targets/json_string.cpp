// JSON string literals and the UTF-8 decoder under them. Input: any bytes.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "property.h"
#include "url/json_string.h"
#include "url/utf8.h"

namespace {

using zelto::fuzz::require;
namespace url = zelto::url;

// nlohmann-json's own reading of the bytes: whether it takes them as UTF-8 when it writes them.
bool nlohmann_takes_as_utf8(std::string_view bytes) {
  try {
    (void)nlohmann::json(std::string(bytes)).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zelto::fuzz::as_text(data, size);

  const std::string text = url::utf8_decode_without_bom(input);
  const bool well_formed = url::is_well_formed_utf8(input);
  require(url::is_well_formed_utf8(text), "the decoder's output is UTF-8", input);
  require(well_formed == (text == input), "UTF-8 is exactly what the decoder leaves as it is",
          input);
  require(well_formed == nlohmann_takes_as_utf8(input),
          "UTF-8 is what nlohmann-json takes for UTF-8", input);
  require(text.size() <= 3 * input.size(), "each byte decodes to at most one replacement", input);

  const std::string literal = url::json_string_literal(input);
  require(url::is_well_formed_utf8(literal), "the literal is UTF-8", literal);
  require(
      std::ranges::none_of(literal, [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
      "the literal holds no raw control character", literal);
  require(literal.size() >= 2 && literal.front() == '"' && literal.back() == '"',
          "the literal is quoted", literal);
  // The literal cannot end early: each quote inside it follows a backslash that is not itself
  // escaped.
  bool after_backslash = false;
  for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
    require(literal[i] != '"' || after_backslash, "the literal ends only at its closing quote",
            literal);
    after_backslash = literal[i] == '\\' && !after_backslash;
  }
  require(!after_backslash, "the closing quote is not escaped", literal);

  const auto decoded = nlohmann::json::parse(literal, nullptr, /*allow_exceptions=*/false);
  require(decoded.is_string(), "nlohmann-json reads the literal as a string", literal);
  require(decoded.get<std::string>() == text, "the literal reads back as the UTF-8-decoded input",
          literal);
  return 0;
}
