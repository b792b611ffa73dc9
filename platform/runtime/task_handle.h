// TaskHandle<T>: owner of a task started with `spawn`.
//
// `spawn(executor, task)` starts `task` on `executor` (on its next turn) in
// a fresh context and returns the handle. The handle cancels the task when
// it is destroyed, unless `detach()`ed first: cancellation follows the
// owner's lifetime. `spawnDetached` starts a task that nobody owns.
//
// A task whose executor goes away before the task has finished is destroyed
// with it, unrun (its frames and their locals freed on the executor's
// thread; a task then away on another executor with `runOn`, once that
// work is done), and its handle never becomes done. A wake-up arriving
// later from another thread (a reply, a callback) is dropped.
//
// The result can be awaited once from another task with `co_await
// handle.value()`; code outside tasks checks `isDone()` and reads `result()`.
// Awaiting a handle does not pass the awaiting task's cancellation on to the
// spawned task (only awaited Tasks share their parent's cancellation).
//
// Threading: a handle is used from one thread at a time; the task runs on
// its executor.
//
// Example:
//   class ChatScreen {
//     TaskHandle<void> reload_;  // dropped with the screen, cancelling the reload
//     void onAppear() { reload_ = spawn(loop_, reloadConversation()); }
//   };
#pragma once

#include <mutex>

#include "platform/runtime/task.h"

namespace zorb::runtime {

namespace detail {

template <class T>
struct HandleState {
  std::shared_ptr<TaskContext> context;
  std::mutex mutex;
  bool done = false;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::coroutine_handle<> waiter;
  std::weak_ptr<TaskContext> waiterContext;

  void complete() {
    std::coroutine_handle<> next;
    std::shared_ptr<TaskContext> context;
    {
      std::lock_guard lock(mutex);
      done = true;
      next = std::exchange(waiter, {});
      context = waiterContext.lock();
    }
    if (next && context) {
      TaskContext& home = *context;
      home.post(ResumeJob(next, std::move(context)));
    }
  }
};

// The coroutine that drives a spawned task and frees itself at the end.
struct RootTask {
  struct promise_type : PromiseBase {
    RootTask get_return_object() noexcept {
      return RootTask{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

template <class T>
RootTask runRoot(Task<T> task, std::shared_ptr<HandleState<T>> state) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    state->value.emplace(true);
  } else {
    state->value.emplace(co_await std::move(task));
  }
  state->context->setRoot({});  // this frame frees itself from here on
  state->complete();
}

}  // namespace detail

template <class T = void>
class [[nodiscard]] TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<detail::HandleState<T>> state) : state_(std::move(state)) {}
  ~TaskHandle() { cancel(); }

  TaskHandle(TaskHandle&&) noexcept = default;
  TaskHandle& operator=(TaskHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }

  // Asks the task to stop at its next wait; a finished task ignores it.
  void cancel() {
    if (state_) state_->context->cancel();
  }
  bool isCancelled() const { return state_ && state_->context->isCancelled(); }

  bool isDone() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->done;
  }

  // The task's value once done (aborts otherwise). Not for T = void.
  template <class U = T>
    requires(!std::is_void_v<U>)
  const U& result() const {
    if (!isDone()) zorb::detail::badResultAccess(Error("task", "result() of an unfinished task"));
    return *state_->value;
  }

  // Lets the task run on with no owner: dropping the handle no longer cancels it.
  void detach() noexcept { state_.reset(); }

  bool isValid() const noexcept { return state_ != nullptr; }

  struct ValueAwaiter {
    std::shared_ptr<detail::HandleState<T>> state;
    bool await_ready() {
      std::lock_guard lock(state->mutex);
      return state->done;
    }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> h) {
      std::lock_guard lock(state->mutex);
      if (state->done) return false;
      state->waiter = h;
      state->waiterContext = detail::sharedContextOf(h);
      return true;
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return std::move(*state->value);
    }
  };

  // `co_await handle.value()`: waits for the task and takes its value. One
  // task at a time may wait.
  ValueAwaiter value() { return ValueAwaiter{state_}; }

 private:
  std::shared_ptr<detail::HandleState<T>> state_;
};

// Starts `task` on `executor` on its next turn, in a fresh context.
template <class T>
TaskHandle<T> spawn(Executor& executor, Task<T> task) {
  auto state = std::make_shared<detail::HandleState<T>>();
  state->context = std::make_shared<TaskContext>(executor);
  auto root = detail::runRoot<T>(std::move(task), state).handle;
  root.promise().context = state->context;
  state->context->setRoot(root);
  executor.post(detail::ResumeJob(root, state->context));
  return TaskHandle<T>(std::move(state));
}

// Starts `task` on `executor` with no owner; it runs until it returns.
template <class T>
void spawnDetached(Executor& executor, Task<T> task) {
  spawn(executor, std::move(task)).detach();
}

}  // namespace zorb::runtime
