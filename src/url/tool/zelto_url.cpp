// zelto-url: parses URLs from standard input and prints their parts as JSON, one line each.
//
// Each input line is either an input, or an input, a TAB and a base URL. For each line the tool
// prints one JSON object with the URL API's view of the result, in this order: href, origin,
// protocol, username, password, host, hostname, port, pathname, search, hash; or
// {"failure":true} when the input (or the base) does not parse.
//
//   $ printf 'HTTPS://EXAMPLE.com:443/a b?c d#e\n' | zelto-url
//   {"href":"https://example.com/a%20b?c%20d#e","origin":"https://example.com",...}
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "url/json_string.h"
#include "url/url.h"

namespace {

std::string describe(std::string_view line) {
  namespace url = zelto::url;
  std::string_view input = line;
  std::optional<url::Url> base;
  if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos) {
    input = line.substr(0, tab);
    auto parsed_base = url::parse(line.substr(tab + 1));
    if (!parsed_base)
      return R"({"failure":true})";
    base = std::move(*parsed_base);
  }
  const auto parsed = url::parse(input, base ? &*base : nullptr);
  if (!parsed)
    return R"({"failure":true})";

  const std::pair<std::string_view, std::string> fields[] = {
      {"href", parsed->href()},         {"origin", parsed->origin()},
      {"protocol", parsed->protocol()}, {"username", parsed->username()},
      {"password", parsed->password()}, {"host", parsed->host()},
      {"hostname", parsed->hostname()}, {"port", parsed->port()},
      {"pathname", parsed->pathname()}, {"search", parsed->search()},
      {"hash", parsed->hash()},
  };
  std::string output = "{";
  for (const auto& [key, value] : fields) {
    if (output.size() > 1)
      output += ',';
    output += url::json_string_literal(key);
    output += ':';
    output += url::json_string_literal(value);
  }
  output += '}';
  return output;
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::cout << describe(line) << '\n';
  }
  return std::cout.good() ? 0 : 1;
}
