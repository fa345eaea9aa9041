#include "json.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zelto::test {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  JsonValue document() {
    JsonValue value = read_value();
    skip_whitespace();
    if (m_pos != m_text.size())
      fail("trailing characters");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(m_pos));
  }

  void skip_whitespace() {
    while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                     m_text[m_pos] == '\n' || m_text[m_pos] == '\r')) {
      ++m_pos;
    }
  }

  char peek() {
    if (m_pos >= m_text.size())
      fail("unexpected end");
    return m_text[m_pos];
  }

  void expect(std::string_view literal) {
    if (m_text.substr(m_pos, literal.size()) != literal)
      fail("expected " + std::string(literal));
    m_pos += literal.size();
  }

  JsonValue read_value() {
    skip_whitespace();
    switch (peek()) {
      case '{':
        return read_object();
      case '[':
        return read_array();
      case '"':
        return JsonValue(read_string());
      case 't':
        expect("true");
        return JsonValue(true);
      case 'f':
        expect("false");
        return JsonValue(false);
      case 'n':
        expect("null");
        return JsonValue(nullptr);
      default:
        return read_number();
    }
  }

  JsonValue read_object() {
    expect("{");
    JsonValue::Object object;
    skip_whitespace();
    if (peek() == '}') {
      ++m_pos;
      return JsonValue(std::move(object));
    }
    while (true) {
      skip_whitespace();
      std::string key = read_string();
      skip_whitespace();
      expect(":");
      object.insert_or_assign(std::move(key), read_value());
      skip_whitespace();
      if (peek() == ',') {
        ++m_pos;
        continue;
      }
      expect("}");
      return JsonValue(std::move(object));
    }
  }

  JsonValue read_array() {
    expect("[");
    JsonValue::Array array;
    skip_whitespace();
    if (peek() == ']') {
      ++m_pos;
      return JsonValue(std::move(array));
    }
    while (true) {
      array.push_back(read_value());
      skip_whitespace();
      if (peek() == ',') {
        ++m_pos;
        continue;
      }
      expect("]");
      return JsonValue(std::move(array));
    }
  }

  JsonValue read_number() {
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() &&
           std::string_view("+-0123456789.eE").find(m_text[m_pos]) != std::string_view::npos) {
      ++m_pos;
    }
    if (start == m_pos)
      fail("unexpected character");
    return JsonValue(std::stod(std::string(m_text.substr(start, m_pos - start))));
  }

  unsigned read_hex4() {
    if (m_pos + 4 > m_text.size())
      fail("short \\u escape");
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = m_text[m_pos++];
      value <<= 4;
      if (c >= '0' && c <= '9') {
        value |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        value |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        value |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        fail("bad \\u escape");
      }
    }
    return value;
  }

  static void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string read_string() {
    expect("\"");
    std::string out;
    while (true) {
      const char c = peek();
      ++m_pos;
      if (c == '"')
        return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      const char escape = peek();
      ++m_pos;
      switch (escape) {
        case '"':
        case '\\':
        case '/':
          out += escape;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t cp = read_hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && m_text.substr(m_pos, 2) == "\\u") {
            const std::size_t saved = m_pos;
            m_pos += 2;
            const char32_t low = read_hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            } else {
              m_pos = saved;  // Not a pair: the high surrogate stands alone.
            }
          }
          if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
          append_utf8(out, cp);
          break;
        }
        default:
          fail("bad escape");
      }
    }
  }

  std::string_view m_text;
  std::size_t m_pos = 0;
};

}  // namespace

const JsonValue* JsonValue::find(std::string_view key) const {
  const auto& object = as_object();
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &it->second;
}

JsonValue parse_json(std::string_view text) {
  return Reader(text).document();
}

JsonValue read_json_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    throw std::runtime_error("cannot read " + path);
  std::ostringstream contents;
  contents << file.rdbuf();
  return parse_json(contents.str());
}

}  // namespace zelto::test
