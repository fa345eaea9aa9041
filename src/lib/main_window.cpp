#include "lib/main_window.h"

#include <memory>
#include <string>

#include "lib/app_url.h"
#include "lib/download_tracking.h"
#include "lib/navigation_policy.h"
#include "lib/new_window_policy.h"
#include "lib/pending_mailto.h"
#include "shell/window_builder.h"

namespace zelto {

shell::Result<> setup_main_window(shell::AppHandle& app) {
  auto& pending = app.state<PendingMailto>();
  // The address is built under the slot's lock: a link parked after this point reaches the page
  // by script instead.
  url::Url address = pending.take_and(
      [](const std::optional<url::Url>& link) { return app_url(link ? &*link : nullptr); });

  shell::WindowBuilder builder(app, std::string(kMainWindowLabel), std::move(address));
  builder
      .on_navigation([app = app](const url::Url& target) { return decide_navigation(app, target); })
      .on_new_window([app = app](const url::Url& target, shell::WindowFeatures features) {
        return decide_new_window(app, target, std::move(features));
      });
  builder.title("Zelto").inner_size(1280, 820).min_inner_size(380, 560);
  builder.on_download([app = app, destinations = std::make_unique<DownloadDestinations>()](
                          shell::WebWindow& /*webview*/, shell::DownloadEvent& event) {
    return track_download(app, *destinations, event);
  });

  auto window = std::move(builder).build();
  if (!window)
    return std::unexpected(window.error());
  return {};
}

}  // namespace zelto
