#include "lib/pending_mailto.h"

#include <utility>

namespace zelto {

void PendingMailto::park(const url::Url& link) {
  std::lock_guard lock(m_mutex);
  m_link = link;
}

std::optional<url::Url> PendingMailto::take() {
  return take_and([](std::optional<url::Url>& link) { return std::move(link); });
}

}  // namespace zelto
