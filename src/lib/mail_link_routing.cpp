#include "lib/mail_link_routing.h"

#include <variant>

#include "lib/app_url.h"
#include "lib/main_window.h"
#include "lib/pending_mailto.h"
#include "url/json_string.h"

namespace zelto {

void handle_run_event(shell::AppHandle& app, shell::RunEvent& event) {
  auto* opened = std::get_if<shell::OpenedUrlsEvent>(&event);
  if (opened == nullptr)
    return;
  for (const url::Url& url : opened->urls) {
    if (url.scheme() == "mailto")
      open_mailto(app, url);
  }
}

void open_mailto(const shell::AppHandle& app, const url::Url& link) {
  auto window = app.get_window(kMainWindowLabel);
  if (!window) {
    app.state<PendingMailto>().park(link);
    return;
  }
  (void)window->eval(mailto_delivery_script(link));
  (void)window->set_focus();
}

std::string mailto_delivery_script(const url::Url& link) {
  std::string script = "window.zeltoMailto?window.zeltoMailto(";
  script += url::json_string_literal(link.href());
  script += "):location.assign(";
  script += url::json_string_literal(app_url(&link).href());
  script += ")";
  return script;
}

}  // namespace zelto
