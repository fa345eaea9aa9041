#include "shell/web_view_decisions.h"

#include "shell/download_response.h"

namespace zelto::shell {
namespace {

// Addresses a page can rightly ask to save: fetched from the network, or made by the page itself
// (blob and data exist only for the page that made them, and never redirect).
bool savable_at_a_pages_request(const url::Url& target) {
  const std::string_view scheme = target.scheme();
  return scheme == "http" || scheme == "https" || scheme == "blob" || scheme == "data";
}

}  // namespace

NavigationAnswer answer_navigation(const NavigationRequest& request, NavigationHook* hook,
                                   Downloads downloads) {
  auto target = url::parse(request.target);
  if (!target)
    return NavigationAnswer::allow;
  if (request.marked_as_download && request.cause == NavigationCause::link &&
      downloads == Downloads::available && savable_at_a_pages_request(*target))
    return NavigationAnswer::download;
  if (hook == nullptr || !*hook || (*hook)(*target))
    return NavigationAnswer::allow;
  return NavigationAnswer::cancel;
}

ResponseAnswer answer_response(bool can_show_type,
                               std::optional<std::string_view> content_disposition,
                               Downloads downloads) {
  const bool save = is_attachment(content_disposition) || !can_show_type;
  if (save && downloads == Downloads::available)
    return ResponseAnswer::download;
  return can_show_type ? ResponseAnswer::show : ResponseAnswer::cancel;
}

WindowFeatures window_features(const RequestedGeometry& geometry) {
  WindowFeatures features;
  if (geometry.width && geometry.height)
    features.size = LogicalSize{*geometry.width, *geometry.height};
  if (geometry.x && geometry.y)
    features.position = LogicalPosition{*geometry.x, *geometry.y};
  return features;
}

void ask_new_window(std::string_view target, const RequestedGeometry& geometry,
                    NewWindowHook* hook) {
  auto parsed = url::parse(target);
  if (!parsed || hook == nullptr || !*hook)
    return;
  // Every answer ends the same way: the application never gets a second window.
  (void)(*hook)(*parsed, window_features(geometry));
}

}  // namespace zelto::shell
