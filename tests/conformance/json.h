// A small JSON reader for the conformance data (RFC 8259). Strings come out as UTF-8; an unpaired
// surrogate escape ("\ud800") becomes U+FFFD, as a conversion to a string of scalar values would.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zelto::test {

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue, std::less<>>;
  using Value = std::variant<std::nullptr_t, bool, double, std::string, Array, Object>;

  JsonValue() = default;
  explicit JsonValue(Value value) : m_value(std::move(value)) {}

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(m_value); }
  bool is_string() const { return std::holds_alternative<std::string>(m_value); }
  bool is_object() const { return std::holds_alternative<Object>(m_value); }

  // These throw std::bad_variant_access when the value has another type.
  bool as_bool() const { return std::get<bool>(m_value); }
  const std::string& as_string() const { return std::get<std::string>(m_value); }
  const Array& as_array() const { return std::get<Array>(m_value); }
  const Object& as_object() const { return std::get<Object>(m_value); }

  // The member `key` of an object, or nullptr when absent.
  const JsonValue* find(std::string_view key) const;

 private:
  Value m_value = nullptr;
};

// Throws std::runtime_error (with the offset) on malformed input.
JsonValue parse_json(std::string_view text);

// Reads and parses a whole file; throws std::runtime_error if it cannot be read.
JsonValue read_json_file(const std::string& path);

}  // namespace zelto::test
