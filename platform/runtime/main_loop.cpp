#include "platform/runtime/main_loop.h"
#include "platform/runtime/main_loop_tracing.h"

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/runtime/check.h"

namespace zorb::runtime {

namespace {

// The post tracer (main_loop_tracing.h): the flag keeps posting cheap while
// none is set.
std::atomic<bool> gPostTracing{false};
std::mutex gPostTracerMutex;
MainLoopPostTracer gPostTracer;

// What the tracer asks to run as the job runs, or nothing.
std::function<void()> tracePost() {
  if (!gPostTracing.load(std::memory_order_relaxed)) return {};
  MainLoopPostTracer tracer;
  {
    std::lock_guard lock(gPostTracerMutex);
    tracer = gPostTracer;
  }
  return tracer ? tracer() : std::function<void()>{};
}

}  // namespace

void setMainLoopPostTracer(MainLoopPostTracer tracer) {
  std::lock_guard lock(gPostTracerMutex);
  gPostTracing.store(static_cast<bool>(tracer));
  gPostTracer = std::move(tracer);
}


namespace {
constexpr Clock::Duration kMinTimerInterval = std::chrono::microseconds(100);

// Jobs run in order of due time, then of posting.
struct Key {
  Clock::TimePoint due;
  std::uint64_t sequence;
  bool operator<(const Key& other) const {
    return due != other.due ? due < other.due : sequence < other.sequence;
  }
};
}  // namespace

struct MainLoop::Impl {
  Impl(Clock& c, VirtualClock* v) : clock(c), virtualClock(v), timer(io) { anchor->impl = this; }

  // How withdrawals reach the loop: the handles of delayed jobs may outlive
  // it, and the loop's destructor clears `impl` before anything goes.
  struct Anchor {
    std::mutex mutex;
    Impl* impl = nullptr;
  };
  const std::shared_ptr<Anchor> anchor = std::make_shared<Anchor>();

  Clock& clock;
  VirtualClock* virtualClock;  // set on virtual time
  std::atomic<std::thread::id> owner{std::this_thread::get_id()};

  mutable std::mutex mutex;
  std::map<Key, Job> jobs;
  std::uint64_t nextSequence = 0;
  bool closed = false;  // being destroyed: new jobs are dropped

  boost::asio::io_context io;
  boost::asio::steady_timer timer;
  std::atomic<bool> running{false};
  std::atomic<bool> wakePosted{false};
  std::atomic<bool> rearmPosted{false};
  bool serving = false;                 // loop thread only: inside serveDue
  UniqueFunction<void()> turnObserver;  // loop thread only
  // The quiet observer (loop thread only): whether jobs ran since its last
  // call, and when that was.
  UniqueFunction<void()> quietObserver;
  Clock::Duration quietInterval{};
  std::optional<Clock::TimePoint> lastQuiet;
  bool ranSinceQuiet = false;

  bool isCurrent() const { return owner.load() == std::this_thread::get_id(); }

  // Queues `job`; its key, for a withdrawal.
  Key schedule(Clock::TimePoint due, Job job) {
    if (auto onRun = tracePost()) {
      job = Job([inner = std::move(job), onRun = std::move(onRun)]() mutable {
        onRun();
        inner();
      });
    }
    bool earliest = false;
    Key key{due, 0};
    {
      std::unique_lock lock(mutex);
      if (closed) {
        lock.unlock();
        job = nullptr;  // dropped outside the lock: it may post again
        return key;
      }
      key.sequence = nextSequence++;
      auto it = jobs.emplace(key, std::move(job)).first;
      earliest = it == jobs.begin();
    }
    // A job posting one: the end of its turn looks at the queue again, so
    // the loop is not woken for a turn that finds the job already run.
    if (earliest && running.load() && !(isCurrent() && serving)) wake();
    return key;
  }

  // Takes the job of `key` off the queue, if it still waits there, for the
  // caller to drop outside the locks (dropping it may post again). When it
  // was the next job due, the wait for it is set again for the next one:
  // at the end of the turn when withdrawn by a job, else by a handler of the
  // loop's I/O context.
  Job withdraw(const Key& key) {
    Job job;
    bool wasNext = false;
    {
      std::lock_guard lock(mutex);
      auto it = jobs.find(key);
      if (it == jobs.end()) return job;
      wasNext = it == jobs.begin();
      job = std::move(it->second);
      jobs.erase(it);
    }
    if (wasNext && running.load() && !(isCurrent() && serving) && !rearmPosted.exchange(true)) {
      boost::asio::post(io, [this] {
        rearmPosted.store(false);
        rearm();
      });
    }
    return job;
  }

  // Takes the first job due at or before `limit`, if any.
  bool takeDue(Clock::TimePoint limit, Key& key, Job& job) {
    std::lock_guard lock(mutex);
    if (jobs.empty() || limit < jobs.begin()->first.due) return false;
    auto node = jobs.extract(jobs.begin());
    key = node.key();
    job = std::move(node.mapped());
    return true;
  }

  // Real time: asks the loop thread to look at the queue again.
  void wake() {
    if (wakePosted.exchange(true)) return;
    boost::asio::post(io, [this] { serveDue(); });
  }

  // Real time: runs the jobs due now, then sleeps until the next one.
  void serveDue() {
    wakePosted.store(false);
    serving = true;
    // Bounded so that a job reposting itself cannot starve I/O handlers.
    std::size_t budget;
    {
      std::lock_guard lock(mutex);
      budget = jobs.size();
    }
    Key key;
    Job job;
    while (budget-- > 0 && running.load() && takeDue(clock.now(), key, job)) {
      job();
      job = nullptr;
      ranSinceQuiet = true;
    }
    if (turnObserver) turnObserver();
    if (quietObserver && ranSinceQuiet && running.load()) noticeQuiet();
    serving = false;
    rearm();
  }

  // Calls the quiet observer when no job is due within its interval (a
  // pause, not the gap between two frames of an animation) and the
  // interval has passed since its last call.
  void noticeQuiet() {
    const Clock::TimePoint now = clock.now();
    if (lastQuiet && now - *lastQuiet < quietInterval) return;
    {
      std::lock_guard lock(mutex);
      if (!jobs.empty() && jobs.begin()->first.due <= now + quietInterval) return;
    }
    lastQuiet = now;
    ranSinceQuiet = false;
    quietObserver();
  }

  // Real time, on the loop thread: waits for the next job due, or for
  // nothing when none waits.
  void rearm() {
    if (!running.load()) return;
    Clock::TimePoint next;
    {
      std::lock_guard lock(mutex);
      if (jobs.empty()) {
        timer.cancel();
        return;
      }
      next = jobs.begin()->first.due;
    }
    if (next <= clock.now()) {
      wake();
      return;
    }
    // Waits by the loop's clock, which need not read the steady clock's time.
    timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(next - clock.now()));
    timer.async_wait([this](const boost::system::error_code& ec) {
      if (!ec) serveDue();
    });
  }

  void pollIo() {
    if (io.stopped()) io.restart();
    io.poll();
  }
};

MainLoop::MainLoop(Clock& clock) : impl_(std::make_unique<Impl>(clock, nullptr)) {}

MainLoop::MainLoop(VirtualClock& clock) : impl_(std::make_unique<Impl>(clock, &clock)) {}

MainLoop::~MainLoop() {
  // Withdrawals and wake-ups from other threads stop here first.
  {
    std::lock_guard lock(impl_->anchor->mutex);
    impl_->anchor->impl = nullptr;
  }
  closeLink();
  // Pending jobs are dropped unrun. Dropping one may free a waiting task,
  // whose cleanup may post again: those posts are dropped too.
  std::map<Key, Job> dropped;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->closed = true;
    dropped.swap(impl_->jobs);
  }
  dropped.clear();
  // Then the tasks still waiting on something else (a reply, a callback).
  freeStrandedTasks();
}

void MainLoop::post(Job job) { impl_->schedule(impl_->clock.now(), std::move(job)); }

void MainLoop::postAfter(Duration delay, Job job) {
  impl_->schedule(impl_->clock.now() + std::max(delay, Duration::zero()), std::move(job));
}

DelayedJob MainLoop::postAfterWithdrawable(Duration delay, Job job) {
  return postAtWithdrawable(impl_->clock.now() + std::max(delay, Duration::zero()), std::move(job));
}

DelayedJob MainLoop::postAtWithdrawable(Clock::TimePoint due, Job job) {
  const Key key = impl_->schedule(std::max(due, impl_->clock.now()), std::move(job));
  return DelayedJob([anchor = impl_->anchor, key] {
    Job dropped;
    std::lock_guard lock(anchor->mutex);
    if (anchor->impl != nullptr) dropped = anchor->impl->withdraw(key);
  });
}

bool MainLoop::isCurrent() const { return impl_->isCurrent(); }

Clock& MainLoop::clock() const { return impl_->clock; }

void MainLoop::assertCurrent() const {
  ZORB_DCHECK_MSG(isCurrent(), "called off the main loop's thread");
}

namespace {
// A timer's state, shared by its pending ticks and its Cancellable.
struct TimerState {
  std::mutex mutex;
  bool cancelled = false;
  bool firing = false;
  UniqueFunction<void()> fn;
  Clock::Duration interval;
  bool repeats;
  double framesPerSecond = 0;  // ticks on the display's frames when set
  DelayedJob tick;  // the pending tick, withdrawn on cancel
};

void scheduleTick(MainLoop& loop, std::shared_ptr<TimerState> state, Clock::TimePoint due) {
  DelayedJob tick = loop.postAtWithdrawable(due, [&loop, state, due] {
    {
      std::lock_guard lock(state->mutex);
      if (state->cancelled) return;
      state->firing = true;
    }
    state->fn();
    UniqueFunction<void()> dropped;
    {
      std::lock_guard lock(state->mutex);
      state->firing = false;
      if (!state->repeats) state->cancelled = true;
      if (state->cancelled) {
        dropped = std::move(state->fn);
        return;
      }
    }
    // The next tick keeps to the original grid (or the display's frames),
    // skipping ticks already missed.
    const auto now = loop.clock().now();
    auto next = due + state->interval;
    if (state->framesPerSecond > 0) {
      next = nextFrameTime(std::max(now, due), state->framesPerSecond);
    } else if (next <= now) {
      next += ((now - next) / state->interval + 1) * state->interval;
    }
    scheduleTick(loop, state, next);
  });
  {
    std::lock_guard lock(state->mutex);
    // Cancelled meanwhile from another thread: the tick goes at once.
    if (!state->cancelled) {
      state->tick = std::move(tick);
      return;
    }
  }
  tick.withdraw();
}

Cancellable timerHandle(std::shared_ptr<TimerState> state) {
  return Cancellable([state] {
    UniqueFunction<void()> dropped;
    DelayedJob tick;
    {
      std::lock_guard lock(state->mutex);
      state->cancelled = true;
      tick = std::move(state->tick);
      // A tick in progress drops the function itself once it returns.
      if (!state->firing) dropped = std::move(state->fn);
    }
    // Outside the lock: the withdrawn tick, dropped, lets go of `state`.
    tick.withdraw();
  });
}
}  // namespace

Cancellable MainLoop::scheduleTimer(Duration interval, bool repeats, UniqueFunction<void()> fn) {
  auto state = std::make_shared<TimerState>();
  state->fn = std::move(fn);
  state->interval = std::max(interval, kMinTimerInterval);
  state->repeats = repeats;
  scheduleTick(*this, state, impl_->clock.now() + state->interval);
  return timerHandle(std::move(state));
}

Cancellable MainLoop::scheduleFrames(double framesPerSecond, UniqueFunction<void()> fn) {
  auto state = std::make_shared<TimerState>();
  state->fn = std::move(fn);
  state->framesPerSecond = std::max(1.0, framesPerSecond);
  state->interval = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / state->framesPerSecond));
  state->repeats = true;
  scheduleTick(*this, state, nextFrameTime(impl_->clock.now(), state->framesPerSecond));
  return timerHandle(std::move(state));
}

void MainLoop::run() {
  if (impl_->virtualClock != nullptr) {
    std::fprintf(stderr, "MainLoop::run() on virtual time: use advance()\n");
    std::abort();
  }
  impl_->owner.store(std::this_thread::get_id());
  auto guard = boost::asio::make_work_guard(impl_->io);
  if (impl_->io.stopped()) impl_->io.restart();
  impl_->running.store(true);
  impl_->wakePosted.store(false);
  impl_->wake();
  impl_->io.run();
  impl_->running.store(false);
  impl_->timer.cancel();
}

void MainLoop::runFor(Duration span) {
  boost::asio::steady_timer bound(impl_->io);
  bound.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::max(span, Duration::zero())));
  bound.async_wait([this](const boost::system::error_code& ec) {
    if (!ec) stop();
  });
  run();
}

void MainLoop::stop() {
  impl_->running.store(false);
  impl_->io.stop();
}

void MainLoop::setTurnObserver(UniqueFunction<void()> observer) {
  assertCurrent();
  impl_->turnObserver = std::move(observer);
}

void MainLoop::setQuietObserver(Duration interval, UniqueFunction<void()> observer) {
  assertCurrent();
  impl_->quietObserver = std::move(observer);
  impl_->quietInterval = interval;
  impl_->lastQuiet.reset();
  impl_->ranSinceQuiet = false;
}

void MainLoop::advance(Duration by) {
  assertCurrent();
  auto* clock = impl_->virtualClock;
  if (clock == nullptr) {
    std::fprintf(stderr, "MainLoop::advance() needs a loop on virtual time\n");
    std::abort();
  }
  const auto target = clock->now() + std::max(by, Duration::zero());
  Key key;
  Job job;
  impl_->pollIo();
  while (impl_->takeDue(target, key, job)) {
    clock->advanceTo(key.due);
    job();
    job = nullptr;
    impl_->pollIo();
  }
  clock->advanceTo(target);
}

void MainLoop::runUntilIdle() { advance(Duration::zero()); }

std::size_t MainLoop::pendingCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->jobs.size();
}

std::optional<Clock::TimePoint> MainLoop::nextDueTime() const {
  std::lock_guard lock(impl_->mutex);
  if (impl_->jobs.empty()) return std::nullopt;
  return impl_->jobs.begin()->first.due;
}

boost::asio::io_context& MainLoop::ioContext() { return impl_->io; }

}  // namespace zorb::runtime
