// Nothing may unwind through the toolkit's frames (C callbacks, Objective-C delegates and blocks):
// every callback from the toolkit into the shell runs inside guarded(), which turns an escaping
// exception into a fatal error of the application.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace zelto::shell {

// Receives fatal errors raised inside callbacks. The application ends the loop and then the
// process, with status 101 and the message.
class FatalSink {
 public:
  virtual ~FatalSink() = default;
  virtual void fatal(std::string message) = 0;
};

template <class R, class F>
R guarded(FatalSink& sink, R fallback, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& error) {
    sink.fatal(error.what());
  } catch (...) {
    sink.fatal("unknown error");
  }
  return fallback;
}

template <class F>
void guarded(FatalSink& sink, F&& body) noexcept {
  try {
    std::forward<F>(body)();
  } catch (const std::exception& error) {
    sink.fatal(error.what());
  } catch (...) {
    sink.fatal("unknown error");
  }
}

}  // namespace zelto::shell
