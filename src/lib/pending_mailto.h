// The one-link slot for a mail link that arrived while no window existed.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "url/url.h"

namespace zelto {

// Managed state: one instance for the application. A newer link replaces an older one; it is a
// slot, not a queue.
class PendingMailto {
 public:
  // Replaces the slot's content with a copy of `link`.
  void park(const url::Url& link);

  // Moves the parked link out, leaving the slot empty.
  std::optional<url::Url> take();

  // Takes the parked link and hands it to `use` while the lock is still held, so that nothing can
  // be parked between taking the link and building from it.
  template <class Use>
  auto take_and(Use&& use) {
    std::lock_guard lock(m_mutex);
    std::optional<url::Url> link = std::exchange(m_link, std::nullopt);
    return std::invoke(std::forward<Use>(use), link);
  }

 private:
  std::mutex m_mutex;
  std::optional<url::Url> m_link;
};

}  // namespace zelto
