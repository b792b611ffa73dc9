// Timeline: the clock and timer queue that views, scroll deceleration,
// gesture timers, keyboard animations and animations run on.
//
// Lives on the main loop. The app binds it to the main run loop on real
// time; tests use ManualTimeline and move time by hand, so nothing in the
// UI layer ever waits on the wall clock. A timer handle cancels its timer
// when reset or destroyed.
//
//   ManualTimeline t;
//   auto timer = t.schedule(0.5, [] { fired = true; });
//   t.advance(0.5);  // fired
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace zorb::ui {

class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  TimerHandle(TimerHandle&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  TimerHandle& operator=(TimerHandle&& o) noexcept {
    if (this != &o) {
      cancel();
      cancel_ = std::exchange(o.cancel_, nullptr);
    }
    return *this;
  }
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }
  void cancel() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }
  bool isScheduled() const { return cancel_ != nullptr; }
  // Forgets the timer without cancelling it.
  void release() { cancel_ = nullptr; }

 private:
  std::function<void()> cancel_;
};

class Timeline {
 public:
  virtual ~Timeline() = default;
  // Seconds since an arbitrary start.
  virtual double now() const = 0;
  // Runs `fn` once after `delay` seconds (0: on the next turn). Timers due at
  // the same time run in the order they were scheduled.
  [[nodiscard]] virtual TimerHandle schedule(double delay, std::function<void()> fn) = 0;
  // Runs `fn` once at the next frame of a display refreshing
  // `framesPerSecond` times a second: on the app's real clock the frames
  // of every link fall on the same instants (runtime::nextFrameTime), so
  // that links of one window, and the app's other frame-paced timers,
  // share their wake-ups. By default one frame time from now.
  [[nodiscard]] virtual TimerHandle scheduleAtNextFrame(double framesPerSecond, std::function<void()> fn) {
    return schedule(1.0 / framesPerSecond, std::move(fn));
  }
  // Fire-and-forget form of schedule.
  void post(double delay, std::function<void()> fn) { schedule(delay, std::move(fn)).release(); }
};

// A timeline whose time moves only when told; for tests and headless tools.
class ManualTimeline final : public Timeline {
 public:
  ManualTimeline();
  ~ManualTimeline() override;
  double now() const override { return state_->now; }
  TimerHandle schedule(double delay, std::function<void()> fn) override;
  // Moves time forward by `seconds`, running every timer that falls due on
  // the way (including ones scheduled by running timers).
  void advance(double seconds);
  // Runs timers until none is left, moving time to each; stops after
  // `limit` timers so a repeating timer cannot loop forever.
  void runUntilIdle(int limit = 100000);
  std::size_t pendingCount() const { return state_->timers.size(); }
  // When the earliest pending timer falls due (never before now()), or
  // nothing when none is pending; a cancelled timer is no longer pending.
  std::optional<double> nextDueTime() const;
  // The timers run so far: each is a turn a window on the real clock
  // draws a frame after, so a count that stays put tells that the views
  // ask for none.
  std::uint64_t timersRun() const { return state_->run; }

 private:
  struct State {
    double now = 0;
    std::uint64_t sequence = 0;
    std::uint64_t run = 0;
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> timers;
  };
  bool runNext(double until);
  std::shared_ptr<State> state_;
};

}  // namespace zorb::ui
