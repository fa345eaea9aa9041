// The events of the application's event loop. Every event goes to the one run-event handler, on
// the main thread, one at a time, in the order in which they arise.
#pragma once

#include <functional>
#include <string>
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

// The last window was destroyed. The handler may hold the exit back.
class ExitRequestedEvent {
 public:
  explicit ExitRequestedEvent(std::function<void()> prevent) : m_prevent(std::move(prevent)) {}
  void prevent_exit() const {
    if (m_prevent)
      m_prevent();
  }

 private:
  std::function<void()> m_prevent;
};

// The loop has ended; the process ends with `code` after the handler returns.
struct ExitEvent {
  int code = 0;
};

// The application was launched again while running (without a URL).
struct ReopenEvent {
  bool has_visible_windows = false;
};

struct WindowEvent {
  std::string label;
  enum class Kind { focused, unfocused, resized, moved, close_requested, destroyed } kind;
};

struct MenuEvent {
  std::string id;
};

using RunEvent = std::variant<ReadyEvent, OpenedUrlsEvent, ExitRequestedEvent, ExitEvent,
                              ReopenEvent, WindowEvent, MenuEvent>;

}  // namespace zelto::shell
