/*
 * Checks that guarded passes a normal result through, and turns an escaping exception into one
 * message to the sink plus the fallback value.
 */
#include "shell/fatal_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelto::shell {
namespace {

struct RecordingSink final : FatalSink {
  void fatal(std::string message) override { messages.push_back(std::move(message)); }
  std::vector<std::string> messages;
};

TEST(FatalGuard, AnEscapingExceptionBecomesOneFatalErrorAndTheFallback) {
  RecordingSink sink;
  EXPECT_EQ(guarded(sink, 0, [] { return 7; }), 7);
  EXPECT_TRUE(sink.messages.empty());

  EXPECT_EQ(guarded(sink, -1, []() -> int { throw std::runtime_error("state not managed"); }), -1);
  // An int carries no text, so it is reported as "unknown error".
  guarded(sink, [] { throw 42; });
  EXPECT_EQ(sink.messages, (std::vector<std::string>{"state not managed", "unknown error"}));
}

}  // namespace
}  // namespace zelto::shell
