// The basic URL parser.
// https://url.spec.whatwg.org/#concept-basic-url-parser
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <limits>
#include <string>

#include "url/percent_encoding.h"
#include "url/url.h"
#include "url/utf8.h"

namespace zelto::url {

namespace {

bool is_ascii_alpha(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
char ascii_lowercase(char32_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}
bool ascii_case_insensitive_equal(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return ascii_lowercase(static_cast<unsigned char>(x)) ==
           ascii_lowercase(static_cast<unsigned char>(y));
  });
}

// https://infra.spec.whatwg.org/#c0-control-or-space
bool is_c0_control_or_space(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// https://infra.spec.whatwg.org/#ascii-tab-or-newline
bool is_ascii_tab_or_newline(char c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// https://url.spec.whatwg.org/#windows-drive-letter
// "A Windows drive letter is two code points, of which the first is an ASCII alpha and the second
// is either U+003A (:) or U+007C (|)."
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
// "A normalized Windows drive letter is a Windows drive letter of which the second code point is
// U+003A (:)."
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
// NOTE: Works on bytes; the code points it looks at are ASCII, so the answer is the same.
bool starts_with_windows_drive_letter(std::string_view s) {
  // 1. its length is greater than or equal to 2;
  // 2. its first two code points are a Windows drive letter;
  // 3. its length is 2 or its third code point is U+002F (/), U+005C (\), U+003F (?), or
  //    U+0023 (#).
  return s.size() >= 2 && is_windows_drive_letter(s.substr(0, 2)) &&
         (s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#');
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_path_segment(std::string_view s) {
  return s == "." || ascii_case_insensitive_equal(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_path_segment(std::string_view s) {
  return s == ".." || ascii_case_insensitive_equal(s, ".%2e") ||
         ascii_case_insensitive_equal(s, "%2e.") || ascii_case_insensitive_equal(s, "%2e%2e");
}

}  // namespace

namespace detail {

// https://url.spec.whatwg.org/#url-parsing
// The states of the basic URL parser, in the Standard's order.
enum class State {
  SchemeStart,                 // https://url.spec.whatwg.org/#scheme-start-state
  Scheme,                      // https://url.spec.whatwg.org/#scheme-state
  NoScheme,                    // https://url.spec.whatwg.org/#no-scheme-state
  SpecialRelativeOrAuthority,  // https://url.spec.whatwg.org/#special-relative-or-authority-state
  PathOrAuthority,             // https://url.spec.whatwg.org/#path-or-authority-state
  Relative,                    // https://url.spec.whatwg.org/#relative-state
  RelativeSlash,               // https://url.spec.whatwg.org/#relative-slash-state
  SpecialAuthoritySlashes,     // https://url.spec.whatwg.org/#special-authority-slashes-state
  SpecialAuthorityIgnoreSlashes,  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  Authority,                      // https://url.spec.whatwg.org/#authority-state
  Host,                           // https://url.spec.whatwg.org/#host-state
  Hostname,                       // https://url.spec.whatwg.org/#hostname-state
  Port,                           // https://url.spec.whatwg.org/#port-state
  File,                           // https://url.spec.whatwg.org/#file-state
  FileSlash,                      // https://url.spec.whatwg.org/#file-slash-state
  FileHost,                       // https://url.spec.whatwg.org/#file-host-state
  PathStart,                      // https://url.spec.whatwg.org/#path-start-state
  Path,                           // https://url.spec.whatwg.org/#path-state
  OpaquePath,                     // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  Query,                          // https://url.spec.whatwg.org/#query-state
  Fragment,                       // https://url.spec.whatwg.org/#fragment-state
};

class BasicUrlParser {
 public:
  static std::expected<Url, ParseError> run(std::string_view input, const Url* base);

 private:
  static std::vector<std::string>& path_of(Url& url) {
    return std::get<std::vector<std::string>>(url.m_path);
  }
  static void shorten_path(Url& url);
};

// https://url.spec.whatwg.org/#shorten-a-urls-path
void BasicUrlParser::shorten_path(Url& url) {
  // 1. Assert: url does not have an opaque path.
  assert(!url.has_opaque_path());
  // 2. Let path be url's path.
  std::vector<std::string>& path = path_of(url);
  // 3. If url's scheme is "file", path's size is 1, and path[0] is a normalized Windows drive
  //    letter, then return.
  if (url.m_scheme == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
    return;
  }
  // 4. Remove path's last item, if any.
  if (!path.empty())
    path.pop_back();
}

// https://url.spec.whatwg.org/#concept-basic-url-parser
// NOTE: We never run with a given url, a state override or an encoding other than UTF-8 (the URL
// API setters are not offered), so the steps that depend on them are left out; each such place
// says so. The Standard's "validation error" steps that do not end parsing are kept as comments
// only.
std::expected<Url, ParseError> BasicUrlParser::run(std::string_view raw_input, const Url* base) {
  // NOTE: The Standard's input is a string of code points. Ours is UTF-8; ill-formed sequences
  // are read as U+FFFD first, so that every byte below belongs to a well-formed sequence.
  std::string input = utf8_decode_without_bom(raw_input);

  // 1. If url is not given:
  //    1. Set url to a new URL.
  Url url;
  //    2. If input contains any leading or trailing C0 control or space, invalid-URL-unit
  //       validation error.
  //    3. Remove any leading and trailing C0 control or space from input.
  const auto first = std::ranges::find_if_not(input, is_c0_control_or_space);
  input.erase(input.begin(), first);
  while (!input.empty() && is_c0_control_or_space(input.back()))
    input.pop_back();
  // 2. If input contains any ASCII tab or newline, invalid-URL-unit validation error.
  // 3. Remove all ASCII tab or newline from input.
  std::erase_if(input, is_ascii_tab_or_newline);
  // 4. Let state be state override if given, or scheme start state otherwise.
  State state = State::SchemeStart;
  // 5. Set encoding to the result of getting an output encoding from encoding.
  // NOTE: The encoding is always UTF-8.
  // 6. Let buffer be the empty string.
  std::string buffer;
  // 7. Let atSignSeen, insideBrackets, and passwordTokenSeen be false.
  bool at_sign_seen = false;
  bool inside_brackets = false;
  bool password_token_seen = false;
  // 8. Let pointer be a pointer for input.
  // NOTE: pointer indexes the bytes of input, and c is the byte it points to (or kEof). Every
  // code point the states look at is ASCII, and the others are copied or percent-encoded byte by
  // byte, which gives the same result as doing so per code point.
  // "Increase pointer by n" is `pointer += n`, "decrease pointer by n" is `pointer -= n`. The
  // pointer is unsigned: decreasing it below 0 wraps around, and the loop's increment takes it
  // back to 0, which is the Standard's "pointer -1 followed by increase by 1".
  constexpr char32_t kEof = std::numeric_limits<char32_t>::max();
  const auto is_special = [&url] { return url.is_special(); };

  // 9. Keep running the following state machine by switching on state. If after a run pointer
  //    points to the EOF code point, go to the next step. Otherwise, increase pointer by 1 and
  //    continue with the state machine.
  for (std::size_t pointer = 0;; ++pointer) {
    const char32_t c = pointer < input.size() ? static_cast<unsigned char>(input[pointer]) : kEof;
    // https://url.spec.whatwg.org/#remaining: the substring after pointer.
    const std::string_view remaining =
        pointer < input.size() ? std::string_view(input).substr(pointer + 1) : std::string_view{};

    switch (state) {
      case State::SchemeStart:  // https://url.spec.whatwg.org/#scheme-start-state
        // 1. If c is an ASCII alpha, append c, lowercased, to buffer, and set state to scheme
        //    state.
        if (is_ascii_alpha(c)) {
          buffer += ascii_lowercase(c);
          state = State::Scheme;
        } else {
          // 2. Otherwise, if state override is not given, set state to no scheme state and
          //    decrease pointer by 1.
          // 3. Otherwise, return failure. (NOTE: no state override.)
          state = State::NoScheme;
          --pointer;
        }
        break;

      case State::Scheme:  // https://url.spec.whatwg.org/#scheme-state
        // 1. If c is an ASCII alphanumeric, U+002B (+), U+002D (-), or U+002E (.), append c,
        //    lowercased, to buffer.
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer += ascii_lowercase(c);
        } else if (c == ':') {
          // 2. Otherwise, if c is U+003A (:), then:
          //    1. If state override is given, then: ... (NOTE: no state override.)
          //    2. Set url's scheme to buffer.
          url.m_scheme = buffer;
          //    3. If state override is given, then: ... (NOTE: no state override.)
          //    4. Set buffer to the empty string.
          buffer.clear();
          if (url.m_scheme == "file") {
            //  5. If url's scheme is "file", then:
            //     1. If remaining does not start with "//", special-scheme-missing-following-
            //        solidus validation error.
            //     2. Set state to file state.
            state = State::File;
          } else if (is_special() && base != nullptr && base->m_scheme == url.m_scheme) {
            //  6. Otherwise, if url is special, base is non-null, and base's scheme is url's
            //     scheme:
            //     1. Assert: base is special (and therefore does not have an opaque path).
            assert(base->is_special() && !base->has_opaque_path());
            //     2. Set state to special relative or authority state.
            state = State::SpecialRelativeOrAuthority;
          } else if (is_special()) {
            //  7. Otherwise, if url is special, set state to special authority slashes state.
            state = State::SpecialAuthoritySlashes;
          } else if (remaining.starts_with('/')) {
            //  8. Otherwise, if remaining starts with an U+002F (/), set state to path or
            //     authority state and increase pointer by 1.
            state = State::PathOrAuthority;
            ++pointer;
          } else {
            //  9. Otherwise, set url's path to the empty string and set state to opaque path
            //     state.
            url.m_path = std::string();
            state = State::OpaquePath;
          }
        } else {
          // 3. Otherwise, if state override is not given, set buffer to the empty string, state
          //    to no scheme state, and start over (from the first code point in input).
          // 4. Otherwise, return failure. (NOTE: no state override.)
          buffer.clear();
          state = State::NoScheme;
          pointer = static_cast<std::size_t>(-1);  // The loop's increment makes it 0.
        }
        break;

      case State::NoScheme:  // https://url.spec.whatwg.org/#no-scheme-state
        // 1. If base is null, or base has an opaque path and c is not U+0023 (#),
        //    missing-scheme-non-relative-URL validation error, return failure.
        if (base == nullptr || (base->has_opaque_path() && c != '#')) {
          return std::unexpected(ParseError::MissingSchemeNonRelativeUrl);
        }
        if (base->has_opaque_path() && c == '#') {
          // 2. Otherwise, if base has an opaque path and c is U+0023 (#), set url's scheme to
          //    base's scheme, url's path to base's path, url's query to base's query, url's
          //    fragment to the empty string, and set state to fragment state.
          url.m_scheme = base->m_scheme;
          url.m_path = base->m_path;
          url.m_query = base->m_query;
          url.m_fragment = std::string();
          state = State::Fragment;
        } else if (base->m_scheme != "file") {
          // 3. Otherwise, if base's scheme is not "file", set state to relative state and
          //    decrease pointer by 1.
          state = State::Relative;
          --pointer;
        } else {
          // 4. Otherwise, set state to file state and decrease pointer by 1.
          state = State::File;
          --pointer;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        // https://url.spec.whatwg.org/#special-relative-or-authority-state
        // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
        //    authority ignore slashes state and increase pointer by 1.
        if (c == '/' && remaining.starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to
          //    relative state and decrease pointer by 1.
          state = State::Relative;
          --pointer;
        }
        break;

      case State::PathOrAuthority:  // https://url.spec.whatwg.org/#path-or-authority-state
        // 1. If c is U+002F (/), then set state to authority state.
        if (c == '/') {
          state = State::Authority;
        } else {
          // 2. Otherwise, set state to path state, and decrease pointer by 1.
          state = State::Path;
          --pointer;
        }
        break;

      case State::Relative:  // https://url.spec.whatwg.org/#relative-state
        // 1. Assert: base's scheme is not "file".
        assert(base != nullptr && base->m_scheme != "file");
        // 2. Set url's scheme to base's scheme.
        url.m_scheme = base->m_scheme;
        if (c == '/') {
          // 3. If c is U+002F (/), then set state to relative slash state.
          state = State::RelativeSlash;
        } else if (is_special() && c == '\\') {
          // 4. Otherwise, if url is special and c is U+005C (\), invalid-reverse-solidus
          //    validation error, set state to relative slash state.
          state = State::RelativeSlash;
        } else {
          // 5. Otherwise:
          //    1. Set url's username to base's username, url's password to base's password,
          //       url's host to base's host, url's port to base's port, url's path to a clone of
          //       base's path, and url's query to base's query.
          url.m_username = base->m_username;
          url.m_password = base->m_password;
          url.m_host = base->m_host;
          url.m_port = base->m_port;
          url.m_path = base->m_path;
          url.m_query = base->m_query;
          if (c == '?') {
            // 2. If c is U+003F (?), then set url's query to the empty string, and state to
            //    query state.
            url.m_query = std::string();
            state = State::Query;
          } else if (c == '#') {
            // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and
            //    state to fragment state.
            url.m_fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            // 4. Otherwise, if c is not the EOF code point:
            //    1. Set url's query to null.
            url.m_query.reset();
            //    2. Shorten url's path.
            shorten_path(url);
            //    3. Set state to path state and decrease pointer by 1.
            state = State::Path;
            --pointer;
          }
        }
        break;

      case State::RelativeSlash:  // https://url.spec.whatwg.org/#relative-slash-state
        if (is_special() && (c == '/' || c == '\\')) {
          // 1. If url is special and c is U+002F (/) or U+005C (\), then:
          //    1. If c is U+005C (\), invalid-reverse-solidus validation error.
          //    2. Set state to special authority ignore slashes state.
          state = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          // 2. Otherwise, if c is U+002F (/), then set state to authority state.
          state = State::Authority;
        } else {
          // 3. Otherwise, set url's username to base's username, url's password to base's
          //    password, url's host to base's host, url's port to base's port, state to path
          //    state, and then, decrease pointer by 1.
          url.m_username = base->m_username;
          url.m_password = base->m_password;
          url.m_host = base->m_host;
          url.m_port = base->m_port;
          state = State::Path;
          --pointer;
        }
        break;

      case State::SpecialAuthoritySlashes:
        // https://url.spec.whatwg.org/#special-authority-slashes-state
        // 1. If c is U+002F (/) and remaining starts with U+002F (/), then set state to special
        //    authority ignore slashes state and increase pointer by 1.
        if (c == '/' && remaining.starts_with('/')) {
          state = State::SpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          // 2. Otherwise, special-scheme-missing-following-solidus validation error, set state to
          //    special authority ignore slashes state and decrease pointer by 1.
          state = State::SpecialAuthorityIgnoreSlashes;
          --pointer;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
        // 1. If c is neither U+002F (/) nor U+005C (\), then set state to authority state and
        //    decrease pointer by 1.
        // 2. Otherwise, special-scheme-missing-following-solidus validation error.
        if (c != '/' && c != '\\') {
          state = State::Authority;
          --pointer;
        }
        break;

      case State::Authority:  // https://url.spec.whatwg.org/#authority-state
        if (c == '@') {
          // 1. If c is U+0040 (@), then:
          //    1. Invalid-credentials validation error.
          //    2. If atSignSeen is true, then prepend "%40" to buffer.
          if (at_sign_seen)
            buffer.insert(0, "%40");
          //    3. Set atSignSeen to true.
          at_sign_seen = true;
          //    4. For each codePoint in buffer:
          for (const char code_point : buffer) {
            //   1. If codePoint is U+003A (:) and passwordTokenSeen is false, then set
            //      passwordTokenSeen to true and continue.
            if (code_point == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            //   2. Let encodedCodePoints be the result of running UTF-8 percent-encode codePoint
            //      using the userinfo percent-encode set.
            //   3. If passwordTokenSeen is true, then append encodedCodePoints to url's
            //      password.
            //   4. Otherwise, append encodedCodePoints to url's username.
            std::string& target = password_token_seen ? url.m_password : url.m_username;
            target +=
                utf8_percent_encode(std::string_view(&code_point, 1), PercentEncodeSet::Userinfo);
          }
          //    5. Set buffer to the empty string.
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (is_special() && c == '\\')) {
          // 2. Otherwise, if one of the following is true:
          //    - c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#)
          //    - url is special and c is U+005C (\)
          //    then:
          //    1. If atSignSeen is true and buffer is the empty string, host-missing validation
          //       error, return failure.
          if (at_sign_seen && buffer.empty())
            return std::unexpected(ParseError::HostMissing);
          //    2. Decrease pointer by buffer's code point length + 1, set buffer to the empty
          //       string, and set state to host state.
          // NOTE: buffer holds the bytes it was built from, so its byte length is the distance.
          pointer -= buffer.size() + 1;
          buffer.clear();
          state = State::Host;
        } else {
          // 3. Otherwise, append c to buffer.
          buffer += static_cast<char>(c);
        }
        break;

      case State::Host:      // https://url.spec.whatwg.org/#host-state
      case State::Hostname:  // https://url.spec.whatwg.org/#hostname-state
        // NOTE: Only a state override selects the hostname state, so here the two are one.
        // 1. If state override is given and url's scheme is "file", then decrease pointer by 1
        //    and set state to file host state. (NOTE: no state override.)
        if (c == ':' && !inside_brackets) {
          // 2. Otherwise, if c is U+003A (:) and insideBrackets is false, then:
          //    1. If buffer is the empty string, host-missing validation error, return failure.
          if (buffer.empty())
            return std::unexpected(ParseError::HostMissing);
          //    2. If state override is given and state override is hostname state, then return
          //       failure. (NOTE: no state override.)
          //    3. Let host be the result of host parsing buffer with url is not special.
          auto host = parse_host(buffer, is_special() ? IsOpaque::No : IsOpaque::Yes);
          //    4. If host is failure, then return failure.
          if (!host)
            return std::unexpected(host.error());
          //    5. Set url's host to host, buffer to the empty string, and state to port state.
          url.m_host = std::move(*host);
          buffer.clear();
          state = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (is_special() && c == '\\')) {
          // 3. Otherwise, if one of the following is true:
          //    - c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#)
          //    - url is special and c is U+005C (\)
          //    then decrease pointer by 1, and then:
          --pointer;
          //    1. If url is special and buffer is the empty string, host-missing validation
          //       error, return failure.
          if (is_special() && buffer.empty())
            return std::unexpected(ParseError::HostMissing);
          //    2. Otherwise, if state override is given, buffer is the empty string, and either
          //       url includes credentials or url's port is non-null, return failure.
          //       (NOTE: no state override.)
          //    3. Let host be the result of host parsing buffer with url is not special.
          // NOTE: An empty buffer here (non-special URL) makes the empty host, which the opaque
          // host parser returns for empty input.
          auto host = parse_host(buffer, is_special() ? IsOpaque::No : IsOpaque::Yes);
          //    4. If host is failure, then return failure.
          if (!host)
            return std::unexpected(host.error());
          //    5. Set url's host to host, buffer to the empty string, and state to path start
          //       state.
          url.m_host = std::move(*host);
          buffer.clear();
          state = State::PathStart;
          //    6. If state override is given, then return. (NOTE: no state override.)
        } else {
          // 4. Otherwise:
          //    1. If c is U+005B ([), then set insideBrackets to true.
          if (c == '[')
            inside_brackets = true;
          //    2. If c is U+005D (]), then set insideBrackets to false.
          if (c == ']')
            inside_brackets = false;
          //    3. Append c to buffer.
          buffer += static_cast<char>(c);
        }
        break;

      case State::Port:  // https://url.spec.whatwg.org/#port-state
        if (is_ascii_digit(c)) {
          // 1. If c is an ASCII digit, append c to buffer.
          buffer += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (is_special() && c == '\\')) {
          // 2. Otherwise, if one of the following is true:
          //    - c is the EOF code point, U+002F (/), U+003F (?), or U+0023 (#)
          //    - url is special and c is U+005C (\)
          //    - state override is given
          //    then:
          //    1. If buffer is not the empty string:
          if (!buffer.empty()) {
            //   1. Let port be the mathematical integer value that is represented by buffer in
            //      radix-10 using ASCII digits for digits with values 0 through 9.
            //   2. If port is greater than 2^16 − 1, port-out-of-range validation error, return
            //      failure.
            std::uint32_t port = 0;
            for (const char digit : buffer) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 0xFFFF)
                return std::unexpected(ParseError::PortOutOfRange);
            }
            //   3. Set url's port to null, if port is url's scheme's default port; otherwise to
            //      port.
            if (default_port(url.m_scheme) == port) {
              url.m_port.reset();
            } else {
              url.m_port = static_cast<std::uint16_t>(port);
            }
            //   4. Set buffer to the empty string.
            buffer.clear();
            //   5. If state override is given, then return. (NOTE: no state override.)
          }
          //    2. If state override is given, then return failure. (NOTE: no state override.)
          //    3. Set state to path start state and decrease pointer by 1.
          state = State::PathStart;
          --pointer;
        } else {
          // 3. Otherwise, port-invalid validation error, return failure.
          return std::unexpected(ParseError::PortInvalid);
        }
        break;

      case State::File:  // https://url.spec.whatwg.org/#file-state
        // 1. Set url's scheme to "file".
        url.m_scheme = "file";
        // 2. Set url's host to the empty string.
        url.m_host = url::Host(std::string());
        if (c == '/' || c == '\\') {
          // 3. If c is U+002F (/) or U+005C (\), then:
          //    1. If c is U+005C (\), invalid-reverse-solidus validation error.
          //    2. Set state to file slash state.
          state = State::FileSlash;
        } else if (base != nullptr && base->m_scheme == "file") {
          // 4. Otherwise, if base is non-null and base's scheme is "file":
          //    1. Set url's host to base's host, url's path to a clone of base's path, and url's
          //       query to base's query.
          url.m_host = base->m_host;
          url.m_path = base->m_path;
          url.m_query = base->m_query;
          if (c == '?') {
            // 2. If c is U+003F (?), then set url's query to the empty string and state to
            //    query state.
            url.m_query = std::string();
            state = State::Query;
          } else if (c == '#') {
            // 3. Otherwise, if c is U+0023 (#), set url's fragment to the empty string and state
            //    to fragment state.
            url.m_fragment = std::string();
            state = State::Fragment;
          } else if (c != kEof) {
            // 4. Otherwise, if c is not the EOF code point:
            //    1. Set url's query to null.
            url.m_query.reset();
            //    2. If the code point substring from pointer to the end of input does not start
            //       with a Windows drive letter, then shorten url's path.
            if (!starts_with_windows_drive_letter(std::string_view(input).substr(pointer))) {
              shorten_path(url);
            } else {
              // 3. Otherwise:
              //    1. File-invalid-Windows-drive-letter validation error.
              //    2. Set url's path to « ».
              path_of(url).clear();
            }
            //    4. Set state to path state and decrease pointer by 1.
            state = State::Path;
            --pointer;
          }
        } else {
          // 5. Otherwise, set state to path state, and decrease pointer by 1.
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileSlash:  // https://url.spec.whatwg.org/#file-slash-state
        if (c == '/' || c == '\\') {
          // 1. If c is U+002F (/) or U+005C (\), then:
          //    1. If c is U+005C (\), invalid-reverse-solidus validation error.
          //    2. Set state to file host state.
          state = State::FileHost;
        } else {
          // 2. Otherwise:
          //    1. If base is non-null and base's scheme is "file", then:
          if (base != nullptr && base->m_scheme == "file") {
            //   1. Set url's host to base's host.
            url.m_host = base->m_host;
            //   2. If the code point substring from pointer to the end of input does not start
            //      with a Windows drive letter and base's path[0] is a normalized Windows drive
            //      letter, then append base's path[0] to url's path.
            const auto& base_path = std::get<std::vector<std::string>>(base->m_path);
            if (!starts_with_windows_drive_letter(std::string_view(input).substr(pointer)) &&
                !base_path.empty() && is_normalized_windows_drive_letter(base_path[0])) {
              path_of(url).push_back(base_path[0]);
            }
          }
          //    2. Set state to path state, and decrease pointer by 1.
          state = State::Path;
          --pointer;
        }
        break;

      case State::FileHost:  // https://url.spec.whatwg.org/#file-host-state
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          // 1. If c is the EOF code point, U+002F (/), U+005C (\), U+003F (?), or U+0023 (#),
          //    then decrease pointer by 1 and then:
          --pointer;
          if (is_windows_drive_letter(buffer)) {
            // 1. If state override is not given and buffer is a Windows drive letter,
            //    file-invalid-Windows-drive-letter-host validation error, set state to path
            //    state.
            // This is a (platform-independent) Windows drive letter quirk. buffer is not reset
            // here and instead used in the path state.
            state = State::Path;
          } else if (buffer.empty()) {
            // 2. Otherwise, if buffer is the empty string, then:
            //    1. Set url's host to the empty string.
            url.m_host = url::Host(std::string());
            //    2. If state override is given, then return. (NOTE: no state override.)
            //    3. Set state to path start state.
            state = State::PathStart;
          } else {
            // 3. Otherwise, run these steps:
            //    1. Let host be the result of host parsing buffer with url is not special.
            auto host = parse_host(buffer, is_special() ? IsOpaque::No : IsOpaque::Yes);
            //    2. If host is failure, then return failure.
            if (!host)
              return std::unexpected(host.error());
            //    3. If host is "localhost", then set host to the empty string.
            const auto* domain = std::get_if<std::string>(&host->value());
            if (domain != nullptr && *domain == "localhost")
              host = url::Host(std::string());
            //    4. Set url's host to host.
            url.m_host = std::move(*host);
            //    5. If state override is given, then return. (NOTE: no state override.)
            //    6. Set buffer to the empty string and state to path start state.
            buffer.clear();
            state = State::PathStart;
          }
        } else {
          // 2. Otherwise, append c to buffer.
          buffer += static_cast<char>(c);
        }
        break;

      case State::PathStart:  // https://url.spec.whatwg.org/#path-start-state
        if (is_special()) {
          // 1. If url is special, then:
          //    1. If c is U+005C (\), invalid-reverse-solidus validation error.
          //    2. Set state to path state.
          state = State::Path;
          //    3. If c is neither U+002F (/) nor U+005C (\), then decrease pointer by 1.
          if (c != '/' && c != '\\')
            --pointer;
        } else if (c == '?') {
          // 2. Otherwise, if state override is not given and c is U+003F (?), set url's query to
          //    the empty string and state to query state.
          url.m_query = std::string();
          state = State::Query;
        } else if (c == '#') {
          // 3. Otherwise, if state override is not given and c is U+0023 (#), set url's fragment
          //    to the empty string and state to fragment state.
          url.m_fragment = std::string();
          state = State::Fragment;
        } else if (c != kEof) {
          // 4. Otherwise, if c is not the EOF code point:
          //    1. Set state to path state.
          state = State::Path;
          //    2. If c is not U+002F (/), then decrease pointer by 1.
          if (c != '/')
            --pointer;
        }
        // 5. Otherwise, if state override is given and url's host is null, append the empty
        //    string to url's path. (NOTE: no state override.)
        break;

      case State::Path:  // https://url.spec.whatwg.org/#path-state
        if (c == kEof || c == '/' || (is_special() && c == '\\') || c == '?' || c == '#') {
          // 1. If one of the following is true:
          //    - c is the EOF code point or U+002F (/)
          //    - url is special and c is U+005C (\)
          //    - state override is not given and c is U+003F (?) or U+0023 (#)
          //    then:
          //    1. If url is special and c is U+005C (\), invalid-reverse-solidus validation
          //       error.
          const bool slash = c == '/' || (is_special() && c == '\\');
          if (is_double_dot_path_segment(buffer)) {
            // 2. If buffer is a double-dot URL path segment, then:
            //    1. Shorten url's path.
            shorten_path(url);
            //    2. If neither c is U+002F (/), nor url is special and c is U+005C (\), append
            //       the empty string to url's path.
            if (!slash)
              path_of(url).emplace_back();
          } else if (is_single_dot_path_segment(buffer) && !slash) {
            // 3. Otherwise, if buffer is a single-dot URL path segment and if neither c is
            //    U+002F (/), nor url is special and c is U+005C (\), append the empty string to
            //    url's path.
            path_of(url).emplace_back();
          } else if (!is_single_dot_path_segment(buffer)) {
            // 4. Otherwise, if buffer is not a single-dot URL path segment, then:
            //    1. If url's scheme is "file", url's path is empty, and buffer is a Windows
            //       drive letter, then replace the second code point in buffer with U+003A (:).
            // This is a (platform-independent) Windows drive letter quirk.
            if (url.m_scheme == "file" && path_of(url).empty() && is_windows_drive_letter(buffer)) {
              buffer[1] = ':';
            }
            //    2. Append buffer to url's path.
            path_of(url).push_back(buffer);
          }
          //    5. Set buffer to the empty string.
          buffer.clear();
          //    6. If c is U+003F (?), then set url's query to the empty string and state to
          //       query state.
          if (c == '?') {
            url.m_query = std::string();
            state = State::Query;
          }
          //    7. If c is U+0023 (#), then set url's fragment to the empty string and state to
          //       fragment state.
          if (c == '#') {
            url.m_fragment = std::string();
            state = State::Fragment;
          }
        } else {
          // 2. Otherwise, run these steps:
          //    1. If c is not a URL code point and not U+0025 (%), invalid-URL-unit validation
          //       error.
          //    2. If c is U+0025 (%) and remaining does not start with two ASCII hex digits,
          //       invalid-URL-unit validation error.
          //    3. UTF-8 percent-encode c using the path percent-encode set and append the result
          //       to buffer.
          const char byte = static_cast<char>(c);
          buffer += utf8_percent_encode(std::string_view(&byte, 1), PercentEncodeSet::Path);
        }
        break;

      case State::OpaquePath:  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
        if (c == '?') {
          // 1. If c is U+003F (?), then set url's query to the empty string and state to query
          //    state.
          url.m_query = std::string();
          state = State::Query;
        } else if (c == '#') {
          // 2. Otherwise, if c is U+0023 (#), then set url's fragment to the empty string and
          //    state to fragment state.
          url.m_fragment = std::string();
          state = State::Fragment;
        } else if (c == ' ') {
          // 3. Otherwise, if c is U+0020 SPACE:
          //    1. If remaining starts with U+003F (?) or U+0023 (#), then append "%20" to url's
          //       path.
          //    2. Otherwise, append U+0020 SPACE to url's path.
          std::get<std::string>(url.m_path) +=
              remaining.starts_with('?') || remaining.starts_with('#') ? "%20" : " ";
        } else if (c != kEof) {
          // 4. Otherwise, if c is not the EOF code point:
          //    1. If c is not a URL code point and not U+0025 (%), invalid-URL-unit validation
          //       error.
          //    2. If c is U+0025 (%) and remaining does not start with two ASCII hex digits,
          //       invalid-URL-unit validation error.
          //    3. UTF-8 percent-encode c using the C0 control percent-encode set and append the
          //       result to url's path.
          const char byte = static_cast<char>(c);
          std::get<std::string>(url.m_path) +=
              utf8_percent_encode(std::string_view(&byte, 1), PercentEncodeSet::C0Control);
        }
        break;

      case State::Query:  // https://url.spec.whatwg.org/#query-state
        // 1. If encoding is not UTF-8 and one of the following is true: ... (NOTE: always UTF-8.)
        if (c == '#' || c == kEof) {
          // 2. If one of the following is true:
          //    - state override is not given and c is U+0023 (#)
          //    - c is the EOF code point
          //    then:
          //    1. Let queryPercentEncodeSet be the special-query percent-encode set if url is
          //       special; otherwise the query percent-encode set.
          const PercentEncodeSet query_percent_encode_set =
              is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
          //    2. Percent-encode after encoding, with encoding, buffer, and
          //       queryPercentEncodeSet, and append the result to url's query.
          *url.m_query += percent_encode_after_encoding(buffer, query_percent_encode_set);
          //    3. Set buffer to the empty string.
          buffer.clear();
          //    4. If c is U+0023 (#), then set url's fragment to the empty string and state to
          //       fragment state.
          if (c == '#') {
            url.m_fragment = std::string();
            state = State::Fragment;
          }
        } else if (c != kEof) {
          // 3. Otherwise, if c is not the EOF code point:
          //    1. If c is not a URL code point and not U+0025 (%), invalid-URL-unit validation
          //       error.
          //    2. If c is U+0025 (%) and remaining does not start with two ASCII hex digits,
          //       invalid-URL-unit validation error.
          //    3. Append c to buffer.
          buffer += static_cast<char>(c);
        }
        break;

      case State::Fragment:  // https://url.spec.whatwg.org/#fragment-state
        // 1. If c is not the EOF code point, then:
        if (c != kEof) {
          //  1. If c is not a URL code point and not U+0025 (%), invalid-URL-unit validation
          //     error.
          //  2. If c is U+0025 (%) and remaining does not start with two ASCII hex digits,
          //     invalid-URL-unit validation error.
          //  3. UTF-8 percent-encode c using the fragment percent-encode set and append the
          //     result to url's fragment.
          const char byte = static_cast<char>(c);
          *url.m_fragment +=
              utf8_percent_encode(std::string_view(&byte, 1), PercentEncodeSet::Fragment);
        }
        break;
    }

    if (pointer == input.size())
      break;
  }
  // 10. Return url.
  return url;
}

}  // namespace detail

// https://url.spec.whatwg.org/#concept-url-parser
std::expected<Url, ParseError> parse(std::string_view input, const Url* base) {
  // 1. Let url be the result of running the basic URL parser on input with base and encoding.
  // 2. If url is failure, return failure.
  // 3. If url's scheme is not "blob", return url.
  // 4. Set url's blob URL entry to the result of resolving the blob URL url, if that did not
  //    return failure, and null otherwise.
  // NOTE: We keep no blob URL store, so step 4 has nothing to do.
  // 5. Return url.
  return detail::BasicUrlParser::run(input, base);
}

}  // namespace zelto::url
