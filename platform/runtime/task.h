// Task<T>: a lazy C++20 coroutine that produces one T.
//
// A Task does nothing until it is awaited by another task (`co_await
// std::move(task)` or `co_await makeTask()`) or started with `spawn` (see
// task_handle.h). It completes exactly once, with the value of its
// `co_return`. Tasks are move-only; dropping one that never started destroys
// it unrun. Errors are values: return a Result<T>, never throw (an exception
// leaving a task ends the program).
//
// Where a task runs: a spawned task runs on the executor given to `spawn`,
// and every resumption after a wait is posted back to that executor. A task
// spawned on the MainLoop is a main-actor task: all of its code, and the code
// of the tasks it awaits, runs on the main thread. `runOn(executor, fn)` runs
// a function elsewhere (the pool) and comes back with its result.
//
// Cancellation is cooperative and never throws. Cancelling (through the
// task's handle, or because the handle was dropped) sets a flag shared by the
// task and every task it awaits. Waits cut short report it in their value:
// `sleep` returns Error::cancelled(), `AsyncStream::next` and
// `awaitCompletion` (completion.h) return nullopt; a wait started after
// cancellation returns at once with the same value. Awaiting another Task or
// `runOn` is not such a wait: the awaited code runs to its own end. A task
// can also ask with `co_await isCancelled()`. Either way the task decides
// what to clean up and what to return.
//
// Lifetime: a coroutine keeps its parameters (copied into its frame) but not
// what they refer to, and a coroutine lambda refers to its captures through
// the lambda object. Pass what a task needs by value, or keep the referenced
// objects (and the lambda) alive until the task ends.
//
// Compiler note (g++ 12): two forms are miscompiled and must be avoided:
// awaiting a braced temporary (`co_await Awaiter{...}`; name it first), and
// using an awaited class-type value directly as a loop condition
// (`while (co_await next())`; bind it: `while (auto v = co_await next())`).
// Temporaries with a destructor inside an awaited expression (a lambda
// converted to `std::function` for a coroutine's parameter, say) can be
// destroyed twice; name them first, or take the callable as a template
// parameter in a function that is not itself a coroutine.
//
// Threading: a task runs on one executor at a time; its handle may be used
// from any thread.
//
// Example:
//   Task<Result<Reply>> fetchWithRetry(Client& client) {
//     for (int attempt = 0;; ++attempt) {
//       auto reply = co_await client.fetch();
//       if (reply.ok() || attempt == 3) co_return reply;
//       if (auto slept = co_await sleep(std::chrono::seconds(1)); !slept) co_return slept.error();
//     }
//   }
#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task_context.h"

namespace zorb::runtime {

template <class T = void>
class Task;

namespace detail {

// What every task's promise carries: the shared context and who to resume.
struct PromiseBase {
  std::shared_ptr<TaskContext> context;
  std::coroutine_handle<> continuation;

  std::suspend_always initial_suspend() noexcept { return {}; }

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
      auto next = done.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }

  void unhandled_exception() noexcept { std::terminate(); }
};

template <class T>
struct TaskPromise : PromiseBase {
  std::optional<T> value;

  Task<T> get_return_object() noexcept;

  template <class U = T>
    requires std::is_constructible_v<T, U&&>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct TaskPromise<void> : PromiseBase {
  Task<void> get_return_object() noexcept;
  void return_void() noexcept {}
};

// The context of the task that owns `h`.
template <class P>
TaskContext& contextOf(std::coroutine_handle<P> h) {
  static_assert(std::is_base_of_v<PromiseBase, P>, "only tasks may await this");
  return *h.promise().context;
}

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();
  }

  struct Awaiter {
    Handle handle;
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      static_assert(std::is_base_of_v<detail::PromiseBase, P>, "only tasks may await a Task");
      handle.promise().context = parent.promise().context;
      handle.promise().continuation = parent;
      return handle;
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return std::move(*handle.promise().value);
    }
  };

  // Runs the task inside the awaiting task's context and yields its value.
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

  // For the spawning machinery: gives up the coroutine.
  Handle release() noexcept { return std::exchange(handle_, {}); }

 private:
  friend promise_type;
  explicit Task(Handle h) noexcept : handle_(h) {}
  Handle handle_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

namespace detail {

struct IsCancelledAwaiter {
  bool cancelled = false;
  bool await_ready() noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) noexcept {
    cancelled = contextOf(h).isCancelled();
    return false;
  }
  bool await_resume() noexcept { return cancelled; }
};

struct CurrentExecutorAwaiter {
  Executor* executor = nullptr;
  bool await_ready() noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) noexcept {
    executor = &contextOf(h).executor();
    return false;
  }
  Executor& await_resume() noexcept { return *executor; }
};

// A job that resumes a suspended task. Dropped unrun, because its executor
// went away, it destroys the task's chain instead, so no frame leaks.
class ResumeJob {
 public:
  ResumeJob(std::coroutine_handle<> handle, std::shared_ptr<TaskContext> context)
      : handle_(handle), context_(std::move(context)) {}
  ResumeJob(ResumeJob&& other) noexcept
      : handle_(std::exchange(other.handle_, {})), context_(std::move(other.context_)) {}
  ResumeJob& operator=(ResumeJob&&) = delete;
  ~ResumeJob() {
    if (handle_ && context_) context_->destroyChain();
  }
  void operator()() { std::exchange(handle_, {}).resume(); }

 private:
  std::coroutine_handle<> handle_;
  std::shared_ptr<TaskContext> context_;
};

// Held by a job responsible for resuming a task later (a timer, work on
// another executor): dropped while still armed, it destroys the chain.
class ChainGuard {
 public:
  explicit ChainGuard(std::shared_ptr<TaskContext> context) : context_(std::move(context)) {}
  ChainGuard(ChainGuard&& other) noexcept : context_(std::move(other.context_)) {}
  ChainGuard& operator=(ChainGuard&&) = delete;
  ~ChainGuard() {
    if (context_) context_->destroyChain();
  }
  void disarm() noexcept { context_.reset(); }

 private:
  std::shared_ptr<TaskContext> context_;
};

// One suspended task waiting for one of several wake-ups; the first wins.
struct Wakeup {
  std::atomic<bool> fired{false};
  bool cancelled = false;
  std::coroutine_handle<> handle;
  std::weak_ptr<TaskContext> context;

  // Claims the wake-up; false when another one came first.
  bool claim(bool byCancel) {
    if (fired.exchange(true)) return false;
    cancelled = byCancel;
    return true;
  }
  // Resumes the task on its executor; for callers on any thread. Once the
  // executor is gone the task is not resumed (its chain is freed instead).
  static void firePosted(const std::shared_ptr<Wakeup>& self, bool byCancel) {
    if (!self->claim(byCancel)) return;
    if (auto context = self->context.lock()) {
      TaskContext& home = *context;
      home.post(ResumeJob(self->handle, std::move(context)));
    }
  }
};

template <class P>
std::shared_ptr<TaskContext> sharedContextOf(std::coroutine_handle<P> h) {
  static_assert(std::is_base_of_v<PromiseBase, P>, "only tasks may await this");
  return h.promise().context;
}

// A sleep's delayed job, taken back by the cancellation that wins over it so
// that the executor does not keep it queued (and wake for it) until it falls
// due. Shared by the sleep and its cancel callback, which may run on another
// thread before the job is even posted.
struct SleepTimer {
  std::mutex mutex;
  DelayedJob job;
  bool withdrawn = false;

  void set(DelayedJob posted) {
    {
      std::lock_guard lock(mutex);
      if (!withdrawn) {
        job = std::move(posted);
        return;
      }
    }
    posted.withdraw();
  }
  void withdraw() {
    DelayedJob taken;
    {
      std::lock_guard lock(mutex);
      withdrawn = true;
      taken = std::move(job);
    }
    taken.withdraw();
  }
};

// Held by a sleep's delayed job: dropped unrun (its executor went away)
// before any wake-up claimed the task, it destroys the chain; once a
// cancellation claimed it, that one resumes the task and this does nothing.
class SleepGuard {
 public:
  SleepGuard(std::shared_ptr<Wakeup> wakeup, std::shared_ptr<TaskContext> context)
      : wakeup_(std::move(wakeup)), context_(std::move(context)) {}
  SleepGuard(SleepGuard&& other) noexcept
      : wakeup_(std::move(other.wakeup_)), context_(std::move(other.context_)) {}
  SleepGuard& operator=(SleepGuard&&) = delete;
  ~SleepGuard() {
    if (context_ && wakeup_->claim(true)) context_->destroyChain();
  }
  // Claims the wake-up for the delay's end and resumes the task, unless a
  // cancellation came first.
  void fire() {
    context_.reset();
    if (wakeup_->claim(false)) wakeup_->handle.resume();
  }

 private:
  std::shared_ptr<Wakeup> wakeup_;
  std::shared_ptr<TaskContext> context_;
};

struct SleepAwaiter {
  Clock::Duration duration;
  std::shared_ptr<Wakeup> wakeup;
  TaskContext* context = nullptr;
  std::uint64_t cancelId = 0;

  bool await_ready() noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    auto shared = sharedContextOf(h);
    context = shared.get();
    wakeup = std::make_shared<Wakeup>();
    wakeup->handle = h;
    wakeup->context = shared;
    // Copied out first: once the cancel callback is registered, the task may
    // be resumed on another thread and this awaiter destroyed.
    const auto delay = duration;
    Executor& executor = shared->executor();
    auto w = wakeup;
    auto timer = std::make_shared<SleepTimer>();
    cancelId = context->onCancel([w, timer] {
      if (!w->claim(true)) return;
      // Claimed first, so the delayed job no longer resumes the task.
      timer->withdraw();
      if (auto home = w->context.lock()) {
        TaskContext& context = *home;
        context.post(ResumeJob(w->handle, std::move(home)));
      }
    });
    if (cancelId == 0) {
      wakeup->cancelled = true;
      return false;
    }
    timer->set(executor.postAfterWithdrawable(delay, [guard = SleepGuard(w, std::move(shared))]() mutable {
      guard.fire();
    }));
    return true;
  }
  Result<void> await_resume() {
    if (cancelId != 0) context->removeOnCancel(cancelId);
    if (wakeup->cancelled) return Error::cancelled();
    return {};
  }
};

template <class F>
struct RunOnAwaiter {
  using R = std::invoke_result_t<F&>;
  Executor& target;
  F fn;
  std::optional<std::conditional_t<std::is_void_v<R>, bool, R>> result;
  TaskContext* context = nullptr;

  bool await_ready() noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    auto shared = sharedContextOf(h);
    context = shared.get();
    // Away: the job below uses this frame, so the home executor going
    // meanwhile must not free it; the refused trip home does.
    context->setAway(true);
    target.post([this, h, guard = ChainGuard(shared), context = shared]() mutable {
      guard.disarm();
      if constexpr (std::is_void_v<R>) {
        fn();
        result.emplace(true);
      } else {
        result.emplace(fn());
      }
      TaskContext& home = *context;
      home.post(ResumeJob(h, std::move(context)));
    });
  }
  R await_resume() {
    context->setAway(false);
    if constexpr (!std::is_void_v<R>) return std::move(*result);
  }
};

}  // namespace detail

// `co_await isCancelled()`: whether the current task has been cancelled.
inline detail::IsCancelledAwaiter isCancelled() noexcept { return {}; }

// `co_await currentExecutor()`: the executor the current task runs on.
inline detail::CurrentExecutorAwaiter currentExecutor() noexcept { return {}; }

// `co_await sleep(d)`: waits `d` on the task executor's clock. Returns
// Error::cancelled() at once when the task is or gets cancelled, and then
// takes its delayed job back off the executor's queue.
inline detail::SleepAwaiter sleep(Clock::Duration duration) { return {duration, nullptr}; }

// `co_await runOn(executor, fn)`: runs fn() on `executor` (typically the
// background pool) and resumes the task on its own executor with the result.
// fn runs to its end even if the task is cancelled meanwhile.
template <class F>
detail::RunOnAwaiter<F> runOn(Executor& target, F fn) {
  return {target, std::move(fn), std::nullopt, nullptr};
}

}  // namespace zorb::runtime
