/*
 * Checks that a move-only function wrapper calls, moves, replaces and destroys what it holds.
 * Captured objects with destructors report when a callable dies, and their move constructors clear
 * the source so that a moved-from object stays silent.
 */
#include "platform/runtime/unique_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorb::runtime {
namespace {

// Records when the callable it is captured by is destroyed.
struct Tracker {
  // Null once the tracker has been moved from, so a callable's name is logged by its last holder
  // alone, however often it was moved on the way.
  std::vector<std::string>* log;
  std::string name;
  Tracker(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
  Tracker(Tracker&& other) noexcept : log(std::exchange(other.log, nullptr)), name(std::move(other.name)) {}
  ~Tracker() {
    if (log) log->push_back("destroyed " + name);
  }
};

TEST(UniqueFunctionTest, HoldsMoveOnlyStateAndPassesArguments) {
  UniqueFunction<int(std::unique_ptr<int>, int&)> fn = [base = std::make_unique<int>(10)](std::unique_ptr<int> p,
                                                                                          int& out) {
    out = *p;
    // The captured base moves along with the callable: 10 + 5 = 15 here, and 10 + 1 = 11 through
    // the function it is moved to.
    return *base + *p;
  };
  int out = 0;
  EXPECT_EQ(fn(std::make_unique<int>(5), out), 15);
  EXPECT_EQ(out, 5);
  UniqueFunction<int(std::unique_ptr<int>, int&)> moved = std::move(fn);
  EXPECT_FALSE(fn);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved(std::make_unique<int>(1), out), 11);
}

TEST(UniqueFunctionTest, EachCallableIsDestroyedOnceAndAnOverwrittenOneAfterTheSwap) {
  std::vector<std::string> log;
  {
    UniqueFunction<void()> a = [t = Tracker(&log, "a")] {};
    UniqueFunction<void()> b = [t = Tracker(&log, "b")] {};
    // Destroys a's old callable and takes over b's. The tracker "b" lives on in a, so nothing is
    // logged for it until a is cleared.
    a = std::move(b);
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed a"}));
    a = std::move(a);  // self-assignment keeps the callable
    EXPECT_TRUE(a);
    a = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"destroyed a", "destroyed b"}));
    UniqueFunction<void()> c = [t = Tracker(&log, "c")] {};
  }
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed a", "destroyed b", "destroyed c"}));
}

// The callable being replaced may look at the function it was held by: it
// sees the new callable in place, as a unique_ptr reset would show.
TEST(UniqueFunctionTest, TheReplacedCallableSeesItsSuccessorInstalled) {
  UniqueFunction<int()> slot;
  bool sawSuccessor = false;
  struct Probe {
    UniqueFunction<int()>* slot;
    bool* saw;
    Probe(UniqueFunction<int()>* s, bool* w) : slot(s), saw(w) {}
    Probe(Probe&& other) noexcept : slot(std::exchange(other.slot, nullptr)), saw(other.saw) {}
    ~Probe() {
      // Runs in the middle of the assignment to slot and calls the function being assigned. It
      // must find the new callable, which returns 2, and neither an empty slot nor the old one.
      if (slot) *saw = static_cast<bool>(*slot) && (*slot)() == 2;
    }
  };
  // The temporary Probe is moved into the closure and loses its slot pointer, so its own
  // destructor leaves the flag alone.
  slot = [p = Probe(&slot, &sawSuccessor)] { return 1; };
  EXPECT_EQ(slot(), 1);
  slot = [] { return 2; };
  EXPECT_TRUE(sawSuccessor);
  EXPECT_EQ(slot(), 2);
}

}  // namespace
}  // namespace zorb::runtime
