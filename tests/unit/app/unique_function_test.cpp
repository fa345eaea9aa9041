#include "shell/unique_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace zelto::shell {
namespace {

int twice(int value) {
  return 2 * value;
}

TEST(UniqueFunction, OwnsMoveOnlyCapturesAndPassesArgumentsThrough) {
  auto owned = std::make_unique<std::string>("kept");
  UniqueFunction<std::string(const std::string&)> append =
      [text = std::move(owned)](const std::string& suffix) { return *text + suffix; };
  UniqueFunction<std::string(const std::string&)> moved = std::move(append);
  EXPECT_EQ(moved("!"), "kept!");

  // References reach the callable as references, so it can change the caller's object.
  UniqueFunction<void(int&)> bump = [](int& value) { ++value; };
  int counter = 1;
  bump(counter);
  EXPECT_EQ(counter, 2);

  // A result converts to the declared one; a void function drops it.
  UniqueFunction<long(int)> widened = twice;
  EXPECT_EQ(widened(21), 42L);
  UniqueFunction<void(int)> dropped = twice;
  dropped(1);
}

TEST(UniqueFunction, EmptyWhenGivenNothingOrANullFunctionPointer) {
  using Hook = UniqueFunction<int(int)>;
  int (*none)(int) = nullptr;
  EXPECT_FALSE(Hook{});
  EXPECT_FALSE(Hook{nullptr});
  EXPECT_FALSE(Hook{none});
  EXPECT_TRUE(Hook{twice});

  Hook hook = twice;
  hook = nullptr;
  EXPECT_FALSE(hook);
}

TEST(UniqueFunction, DestroysWhatItHoldsOnceWhenReplacedOrDestroyed) {
  struct Tracked {
    explicit Tracked(int* counter) : destroyed(counter) {}
    Tracked(Tracked&& other) noexcept : destroyed(std::exchange(other.destroyed, nullptr)) {}
    Tracked(const Tracked&) = delete;
    ~Tracked() {
      if (destroyed != nullptr)
        ++*destroyed;
    }
    void operator()() const {}
    int* destroyed;
  };

  int first = 0;
  int second = 0;
  {
    UniqueFunction<void()> held = Tracked(&first);
    UniqueFunction<void()> other = std::move(held);
    EXPECT_EQ(first, 0);
    other = Tracked(&second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
  }
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace zelto::shell
