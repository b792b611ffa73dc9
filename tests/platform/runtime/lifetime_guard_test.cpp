#include "platform/runtime/lifetime_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/runtime/main_loop.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

struct Loader {
  explicit Loader(MainLoop& loop) : loop(loop) {}
  void loadLater(int value) {
    loop.asyncAfter(10ms, guard.wrap([this, value] { loaded = value; }));
  }
  MainLoop& loop;
  std::optional<int> loaded;
  LifetimeGuard guard;
};

TEST(LifetimeGuardTest, RepliesToAGoneOrResetObjectAreDropped) {
  VirtualClock clock;
  MainLoop loop(clock);

  Loader kept(loop);
  kept.loadLater(1);
  loop.advance(10ms);
  EXPECT_EQ(kept.loaded, 1);

  kept.loadLater(2);
  kept.guard.invalidate();
  kept.loadLater(3);
  loop.advance(10ms);
  EXPECT_EQ(kept.loaded, 3);  // the reply made before invalidate() was dropped

  auto gone = std::make_unique<Loader>(loop);
  gone->loadLater(4);
  gone.reset();
  loop.advance(10ms);  // runs the wrapper, which must not touch the freed object
  EXPECT_EQ(loop.pendingCount(), 0u);
}

}  // namespace
}  // namespace zorb::runtime
