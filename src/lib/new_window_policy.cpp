#include "lib/new_window_policy.h"

namespace zelto {

shell::NewWindowResponse decide_new_window(const shell::AppHandle& app, const url::Url& target,
                                           shell::WindowFeatures /*features*/) {
  // Opened before the answer, so the default application has the URL by the time the page's
  // window.open returns null.
  if (target.scheme() != "file")
    (void)app.opener().open_with_default_handler(target.href());
  return shell::NewWindowResponse::deny;
}

}  // namespace zelto
