// The events of the application's event loop. Every event goes to the one run-event handler, on
// the main thread, one at a time, in the order in which they arise.
#pragma once

#include <variant>
#include <vector>

#include "url/url.h"

namespace zelto::shell {

// Launching has completed and the set-up routine has run.
struct ReadyEvent {};

// The system asked the application to open these URLs (those that parsed, in the given order).
struct OpenedUrlsEvent {
  std::vector<url::Url> urls;
};

// The last window was destroyed; the loop ends after the handler returns. Nothing holds the exit
// back: a mail window that is closed has nothing left to do.
struct ExitRequestedEvent {};

// The loop has ended; the process ends with `code` after the handler returns.
struct ExitEvent {
  int code = 0;
};

// The application was launched again while running (without a URL).
struct ReopenEvent {
  bool has_visible_windows = false;
};

using RunEvent =
    std::variant<ReadyEvent, OpenedUrlsEvent, ExitRequestedEvent, ExitEvent, ReopenEvent>;

}  // namespace zelto::shell
