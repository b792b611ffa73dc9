// Completion<T> and awaitCompletion: a callback-style operation awaited from
// a task.
//
// `co_await awaitCompletion<T>(start, onCancel)` calls `start(completion)`
// and suspends the task until the operation calls `completion(value)` from
// any thread; the task then resumes on its own executor with the value. The
// first call wins; later calls are ignored.
//
// The await gives std::optional<T>: the value, or nullopt when the task was
// cancelled first (then `onCancel` runs, on the cancelling thread, so the
// operation can be aborted; a late completion is ignored) or when every copy
// of the Completion was dropped without being called (the operation was
// abandoned). A task already cancelled does not start the operation.
//
// Threading: a Completion may be copied and called from any thread.
//
// Example:
//   Task<Result<Reply>> fetch(Client& client, Request request) {
//     auto reply = co_await awaitCompletion<Result<Reply>>(
//         [&](Completion<Result<Reply>> done) { client.call(request, done); });
//     if (!reply) co_return Error::cancelled();
//     co_return std::move(*reply);
//   }
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/runtime/task.h"

namespace zorb::runtime {

namespace detail {

template <class T>
struct CompletionCore {
  std::mutex mutex;
  bool settled = false;
  std::optional<T> value;
  std::shared_ptr<Wakeup> waiter;

  // Records the outcome once (nullopt: cancelled or abandoned) and wakes the task.
  bool settle(std::optional<T> outcome) {
    std::shared_ptr<Wakeup> next;
    {
      std::lock_guard lock(mutex);
      if (settled) return false;
      settled = true;
      value = std::move(outcome);
      next = std::move(waiter);
    }
    if (next) Wakeup::firePosted(next, false);
    return true;
  }
};

// Shared by the copies of one Completion; the last one going away uncalled
// settles the await with nullopt.
template <class T>
struct CompletionToken {
  explicit CompletionToken(std::shared_ptr<CompletionCore<T>> c) : core(std::move(c)) {}
  ~CompletionToken() { core->settle(std::nullopt); }
  CompletionToken(const CompletionToken&) = delete;
  CompletionToken& operator=(const CompletionToken&) = delete;
  std::shared_ptr<CompletionCore<T>> core;
};

}  // namespace detail

template <class T>
class Completion {
 public:
  explicit Completion(std::shared_ptr<detail::CompletionCore<T>> core)
      : token_(std::make_shared<detail::CompletionToken<T>>(std::move(core))) {}

  // Completes the await with `value`; only the first call counts.
  void operator()(T value) const { token_->core->settle(std::move(value)); }

  bool isPending() const {
    std::lock_guard lock(token_->core->mutex);
    return !token_->core->settled;
  }

 private:
  std::shared_ptr<detail::CompletionToken<T>> token_;
};

namespace detail {

template <class T, class Start, class OnCancel>
struct CompletionAwaiter {
  Start start;
  OnCancel onCancel;
  std::shared_ptr<CompletionCore<T>> core;
  TaskContext* context = nullptr;
  std::uint64_t cancelId = 0;

  bool await_ready() noexcept { return false; }

  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    auto shared = sharedContextOf(h);
    context = shared.get();
    core = std::make_shared<CompletionCore<T>>();
    core->waiter = std::make_shared<Wakeup>();
    core->waiter->handle = h;
    core->waiter->context = shared;
    // Moved out first: once the operation starts, the task may be resumed
    // on another thread and this awaiter destroyed.
    auto run = std::move(start);
    auto abort = std::make_shared<OnCancel>(std::move(onCancel));
    Completion<T> completion(core);
    cancelId = context->onCancel([c = core, abort] {
      if (c->settle(std::nullopt)) (*abort)();
    });
    if (cancelId == 0) {
      std::lock_guard lock(core->mutex);
      core->settled = true;
      core->waiter.reset();
      return false;
    }
    run(std::move(completion));
    return true;
  }

  std::optional<T> await_resume() {
    if (cancelId != 0) context->removeOnCancel(cancelId);
    std::lock_guard lock(core->mutex);
    return std::move(core->value);
  }
};

struct NoCancelAction {
  void operator()() const {}
};

}  // namespace detail

// See the header comment. `start` receives a Completion<T>; `onCancel` takes
// no arguments.
template <class T, class Start, class OnCancel = detail::NoCancelAction>
detail::CompletionAwaiter<T, Start, OnCancel> awaitCompletion(Start start, OnCancel onCancel = {}) {
  return {std::move(start), std::move(onCancel), nullptr};
}

}  // namespace zorb::runtime
