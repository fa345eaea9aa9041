// What a shell answers when the web engine asks about a navigation, a response or a request for a
// new window, using the window's hooks. Each platform shell maps its engine's types onto these
// records, so the rules are the same whatever the engine, and tested without one.
#pragma once

#include <optional>
#include <string_view>

#include "shell/window_builder.h"

namespace zelto::shell {

// What started a navigation, as WebKit reports it.
enum class NavigationCause {
  link,
  form_submission,
  back_forward,
  reload,
  form_resubmission,
  other
};

struct NavigationRequest {
  std::string_view target;  // the request's URL, as the engine gives it
  NavigationCause cause = NavigationCause::other;
  // The page marked the link as a download (its download attribute), as the engine reports it.
  bool marked_as_download = false;
};

enum class NavigationAnswer { allow, cancel, download };

// Whether the window can save downloads: it has a download hook and the engine can download.
enum class Downloads { available, unavailable };

// The answer to a navigation:
// 1. A link the page marked as a download becomes a download, whatever its host, without asking
//    the navigation hook, when downloads are available and the target is one a page may have
//    saved (http, https, blob, data). A mark on any other target (a file: address above all) is
//    not followed: the navigation is decided like any other.
// 2. A target that does not parse is allowed without asking the hook.
// 3. Otherwise the navigation hook decides; a window without one allows.
NavigationAnswer answer_navigation(const NavigationRequest& request, NavigationHook* hook,
                                   Downloads downloads);

enum class ResponseAnswer { show, download, cancel };

// The answer to a response: an attachment is saved whatever its type; anything else is shown when
// the web view can show its type and saved when it cannot. Without downloads, what would be saved
// is shown if it can be, and otherwise cancelled: the window keeps the page it had.
ResponseAnswer answer_response(bool can_show_type,
                               std::optional<std::string_view> content_disposition,
                               Downloads downloads);

// What the page asked of a new window, each coordinate only when the page gave it.
struct RequestedGeometry {
  std::optional<double> x;
  std::optional<double> y;
  std::optional<double> width;
  std::optional<double> height;
};

// The window features the hook receives: a size only when both width and height were given, a
// position only when both x and y were.
WindowFeatures window_features(const RequestedGeometry& geometry);

// Asks the new-window hook about a request for `target`. A target that does not parse is denied
// without asking. The shell itself never creates the window: whatever the hook answers, the
// engine gets no new web view, and window.open returns null.
void ask_new_window(std::string_view target, const RequestedGeometry& geometry,
                    NewWindowHook* hook);

}  // namespace zelto::shell
