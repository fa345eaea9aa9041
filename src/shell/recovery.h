// When the window tries its page again after a fault: the service out of reach, or the engine's
// page process gone. Plain arithmetic on times, so that it is tested without waiting.
#pragma once

#include <chrono>
#include <deque>

namespace zelto::shell {

using Clock = std::chrono::steady_clock;

// Retries of a page that could not be reached: 1 s after the first failure, then twice as long
// each time, never more than 30 s apart. A success starts the count again.
class RetryBackoff {
 public:
  static constexpr std::chrono::seconds kFirst{1};
  static constexpr std::chrono::seconds kLongest{30};

  // The wait before the next try, counting this failure.
  std::chrono::seconds after_failure();
  void reset() { m_failures = 0; }

 private:
  unsigned m_failures = 0;
};

// Reloads after the page process ended unexpectedly: at most three a minute. Past that the page
// keeps crashing whatever is tried, and the window says so instead of loading again.
class CrashReloads {
 public:
  static constexpr unsigned kPerMinute = 3;

  // Whether a reload may happen at `now`; counts it if so.
  bool allow(Clock::time_point now);

 private:
  std::deque<Clock::time_point> m_recent;
};

}  // namespace zelto::shell
