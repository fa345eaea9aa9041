/*
 * Works out the wait after a failed load and whether a crash reload may go ahead; starting timers
 * and reloads is left to the caller.
 */
#include "shell/recovery.h"

#include <algorithm>

namespace zelto::shell {

std::chrono::seconds RetryBackoff::after_failure() {
  // 1, 2, 4, 8, 16, 30, 30, …: the shift stops before it could overflow.
  const unsigned doublings = std::min(m_failures, 5u);
  ++m_failures;
  return std::min(kFirst * (1 << doublings), kLongest);
}

bool CrashReloads::allow(Clock::time_point now) {
  // The oldest time is in front: after reloads at 0, 10 and 20 s, the next is allowed from 60 s.
  while (!m_recent.empty() && now - m_recent.front() >= std::chrono::minutes(1))
    m_recent.pop_front();
  if (m_recent.size() >= kPerMinute)
    return false;
  m_recent.push_back(now);
  return true;
}

}  // namespace zelto::shell
