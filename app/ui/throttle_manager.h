// ThrottleManager: collapses a burst of actions into one run of the latest,
// once `minimumInterval` has passed without a newer one. A lone action runs
// `minimumInterval` after it was handed over.
//
// Its state lives on one loop (its "actor"): `schedule`, `cancel`, `flush`
// and `runPending` run there; `throttle` may be called from any thread and
// hands the action over to the loop. The wait is a timer on the loop's clock,
// so tests drive it with virtual time. Destroying the manager drops the
// pending action and its wait.
//
//   ThrottleManager throttle(loop, std::chrono::milliseconds(500));
//   throttle.throttle([this] { resetEngine(); });
#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/unique_function.h"

namespace zorb::appui {

class ThrottleManager {
 public:
  using Action = runtime::UniqueFunction<void()>;
  using Duration = runtime::Clock::Duration;

  ThrottleManager(runtime::MainLoop& loop, Duration minimumInterval);
  ~ThrottleManager();
  ThrottleManager(const ThrottleManager&) = delete;
  ThrottleManager& operator=(const ThrottleManager&) = delete;

  Duration minimumInterval() const { return minimumInterval_; }

  // Any thread: hands `action` to `schedule` on the loop and returns at once.
  void throttle(Action action);

  // On the loop: makes `action` the pending one (dropping an older one
  // unrun) and restarts the wait.
  void schedule(Action action);
  // On the loop: drops the pending action and the wait.
  void cancel();
  // On the loop: ends the wait and runs the pending action on the loop's
  // next turn instead.
  void flush();
  // On the loop: runs the pending action, if any, now.
  void runPending();

  bool hasPending() const;

 private:
  struct State;
  runtime::MainLoop& loop_;
  Duration minimumInterval_;
  std::shared_ptr<State> state_;
};

}  // namespace zorb::appui
