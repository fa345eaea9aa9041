// Pages of the application's own that the window shows in place of the service's when the service
// cannot be shown: out of reach, a connection that is not private, a page process that keeps
// ending. They are local content: no script, nothing loaded from the network, one clear action.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelto::shell {

struct ShellPage {
  std::string title;    // also the heading
  std::string message;  // what happened, in plain words
  std::string detail;   // the reason as the system gave it; may be empty
  // The one action: a link to follow (the address to try again). None offers no way on.
  std::optional<std::string> action_label;
  std::string action_url;
};

// "Zelto can't reach <host>", the reason, and "Try again", which loads `retry_url`.
ShellPage unreachable_page(std::string_view host, std::string_view reason,
                           std::string_view retry_url);

// The connection to `host` is not private: the reason, and "Try again", which loads `retry_url`
// over the same checks; there is no way past them.
ShellPage not_private_page(std::string_view host, std::string_view reason,
                           std::string_view retry_url);

// The page process kept ending: "Reload" loads `reload_url`.
ShellPage stopped_page(std::string_view reload_url);

// The whole HTML document, every text escaped.
std::string render(const ShellPage& page);

// `text` with &, <, >, " and ' written as character references.
std::string html_escape(std::string_view text);

}  // namespace zelto::shell
