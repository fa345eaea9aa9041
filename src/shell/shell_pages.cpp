#include "shell/shell_pages.h"

namespace zelto::shell {
namespace {

// No script may run and nothing may be loaded: styles are inline, the icon is not shown.
constexpr std::string_view kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width">
<style>
html { height: 100%; }
body { margin: 0; min-height: 100%; display: flex; align-items: center; justify-content: center;
       font-family: system-ui, sans-serif; background: #f4f6fc; color: #1d2333; }
main { max-width: 34em; padding: 2em; }
.brand { font-weight: 600; color: #416fe8; letter-spacing: 0.02em; margin: 0 0 1.5em; }
h1 { font-size: 1.5em; font-weight: 600; margin: 0 0 0.6em; overflow-wrap: anywhere; }
p { line-height: 1.5; margin: 0 0 1em; }
.detail { color: #5b6275; font-size: 0.9em; overflow-wrap: anywhere; }
a.action { display: inline-block; margin-top: 1em; padding: 0.6em 1.4em; border-radius: 6px;
           background: #416fe8; color: #fff; text-decoration: none; font-weight: 600; }
a.action:focus, a.action:hover { background: #2f5bd0; }
</style>
)";

}  // namespace

// Goes through the input once, so the ampersands it writes are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c". Text that is already escaped would be escaped twice, so callers pass it raw.
std::string html_escape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        // Bytes of multi-byte UTF-8 characters pass through here unchanged, since none of them
        // equals one of the five ASCII characters above.
        escaped += c;
    }
  }
  return escaped;
}

// The views are copied into strings, so the page does not depend on the caller's buffers.
ShellPage unreachable_page(std::string_view host, std::string_view reason,
                           std::string_view retry_url) {
  return ShellPage{
      .title = "Zelto can't reach " + std::string(host),
      .message = "Zelto will try again by itself, and at once when the network comes back.",
      .detail = std::string(reason),
      .action_label = "Try again",
      .action_url = std::string(retry_url),
  };
}

ShellPage not_private_page(std::string_view host, std::string_view reason,
                           std::string_view retry_url) {
  return ShellPage{
      .title = "The connection to " + std::string(host) + " is not private",
      .message =
          "Someone may be trying to read what you send, such as your password or your "
          "mail. Zelto does not open the page over this connection.",
      .detail = std::string(reason),
      .action_label = "Try again",
      .action_url = std::string(retry_url),
  };
}

// The empty detail makes render leave out that paragraph.
ShellPage stopped_page(std::string_view reload_url) {
  return ShellPage{
      .title = "The page stopped working",
      .message =
          "The mail page ended unexpectedly several times in a row, so Zelto stopped "
          "reloading it.",
      .detail = "",
      .action_label = "Reload",
      .action_url = std::string(reload_url),
  };
}

std::string render(const ShellPage& page) {
  // kHead leaves the head element open, so the title has to come next and close it.
  std::string html(kHead);
  html += "<title>" + html_escape(page.title) + "</title>\n</head>\n<body>\n<main>\n";
  html += "<p class=\"brand\">Zelto</p>\n";
  html += "<h1>" + html_escape(page.title) + "</h1>\n";
  html += "<p>" + html_escape(page.message) + "</p>\n";
  if (!page.detail.empty())
    html += "<p class=\"detail\">" + html_escape(page.detail) + "</p>\n";
  // action_url is used only when there is a label. Escaping keeps a quote in the address from
  // ending the href attribute and does not change where the link leads: "?a=1&b=2" is written with
  // "&amp;", which the HTML parser turns back into "&".
  if (page.action_label) {
    html += "<a class=\"action\" id=\"action\" href=\"" + html_escape(page.action_url) + "\">" +
            html_escape(*page.action_label) + "</a>\n";
  }
  html += "</main>\n</body>\n</html>\n";
  return html;
}

}  // namespace zelto::shell
