// TaskGroup<T>: child tasks running side by side, their results taken in the
// order they finish; and whenAll / whenAny built on it.
//
// `add(task)` starts a child on the group's executor (on its next turn; on
// the main loop the children interleave at their waits, on the pool they
// also run in parallel). `co_await group.next()` gives the next result in
// order of completion, or nullopt once no child is left. `co_await
// group.waitForAll()` waits for every child and drops the results.
//
// Cancellation: cancelling the task that awaits `next()` cancels every
// child (also those added later); the children end at their next wait and
// their results still come out of `next()`, as usual. `cancelAll()` does the
// same on request. A group destroyed with children still running cancels
// them and leaves them to end on their own: drain the group first when the
// children refer to the caller's locals.
//
// Threading: the group belongs to one task; its children run on its executor.
//
// Example:
//   TaskGroup<std::optional<Image>> group(loop);
//   for (const auto& url : urls) group.add(loadImage(url));
//   std::vector<Image> images;
//   while (auto image = co_await group.next()) if (*image) images.push_back(**image);
#pragma once

#include <deque>
#include <mutex>
#include <variant>
#include <vector>

#include "platform/runtime/task_handle.h"

namespace zorb::runtime {

namespace detail {

template <class T>
using GroupResult = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

template <class T>
struct GroupState {
  std::mutex mutex;
  std::deque<GroupResult<T>> done;
  std::size_t running = 0;
  std::uint64_t generation = 0;  // bumped whenever a child ends
  bool cancelled = false;
  std::shared_ptr<Wakeup> waiter;

  void childDone(GroupResult<T> value) {
    std::shared_ptr<Wakeup> next;
    {
      std::lock_guard lock(mutex);
      done.push_back(std::move(value));
      --running;
      ++generation;
      next = std::move(waiter);
    }
    if (next) Wakeup::firePosted(next, false);
  }

  void wakeWaiter() {
    std::shared_ptr<Wakeup> next;
    {
      std::lock_guard lock(mutex);
      next = std::move(waiter);
    }
    if (next) Wakeup::firePosted(next, false);
  }
};

// Suspends until a child ends after `generation`, or the awaiting task gets
// cancelled (so that it can cancel the children).
template <class T>
struct GroupChangeAwaiter {
  std::shared_ptr<GroupState<T>> state;
  std::uint64_t generation;
  TaskContext* context = nullptr;
  std::uint64_t cancelId = 0;

  bool await_ready() noexcept { return false; }
  template <class P>
  bool await_suspend(std::coroutine_handle<P> h) {
    auto shared = sharedContextOf(h);
    context = shared.get();
    auto s = state;
    cancelId = context->onCancel([weak = std::weak_ptr<GroupState<T>>(s)] {
      if (auto locked = weak.lock()) locked->wakeWaiter();
    });
    // Once cancelled, only a child ending wakes the task.
    std::lock_guard lock(s->mutex);
    if (s->generation != generation) return false;
    s->waiter = std::make_shared<Wakeup>();
    s->waiter->handle = h;
    s->waiter->context = std::move(shared);
    return true;
  }
  void await_resume() {
    if (cancelId != 0) context->removeOnCancel(cancelId);
  }
};

template <class T>
Task<> runGroupChild(Task<T> task, std::shared_ptr<GroupState<T>> state) {
  if constexpr (std::is_void_v<T>) {
    co_await std::move(task);
    state->childDone(std::monostate{});
  } else {
    state->childDone(co_await std::move(task));
  }
}

}  // namespace detail

template <class T>
class TaskGroup {
 public:
  using Value = detail::GroupResult<T>;

  explicit TaskGroup(Executor& executor) : executor_(executor), state_(std::make_shared<detail::GroupState<T>>()) {}

  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;

  // Starts `child`; it starts cancelled when the group has been cancelled.
  void add(Task<T> child) {
    bool cancelled;
    {
      std::lock_guard lock(state_->mutex);
      ++state_->running;
      cancelled = state_->cancelled;
    }
    std::erase_if(children_, [](const TaskHandle<>& h) { return h.isDone(); });
    children_.push_back(spawn(executor_, detail::runGroupChild<T>(std::move(child), state_)));
    if (cancelled) children_.back().cancel();
  }

  // `co_await group.next()`: the next result in order of completion, or
  // nullopt when no child is left.
  Task<std::optional<Value>> next() {
    for (;;) {
      if (co_await isCancelled()) cancelAll();
      std::uint64_t generation;
      {
        std::lock_guard lock(state_->mutex);
        if (!state_->done.empty()) {
          std::optional<Value> value(std::move(state_->done.front()));
          state_->done.pop_front();
          co_return value;
        }
        if (state_->running == 0) co_return std::nullopt;
        generation = state_->generation;
      }
      detail::GroupChangeAwaiter<T> change{state_, generation};
      co_await change;
    }
  }

  // Waits for every child, dropping their results.
  Task<> waitForAll() {
    for (;;) {
      auto result = co_await next();
      if (!result) co_return;
    }
  }

  // Cancels every child, running or added later.
  void cancelAll() {
    {
      std::lock_guard lock(state_->mutex);
      state_->cancelled = true;
    }
    for (auto& child : children_) child.cancel();
  }

 private:
  Executor& executor_;
  std::shared_ptr<detail::GroupState<T>> state_;
  std::vector<TaskHandle<>> children_;
};

namespace detail {
template <class T>
Task<std::pair<std::size_t, T>> indexed(std::size_t index, Task<T> task) {
  co_return std::pair<std::size_t, T>(index, co_await std::move(task));
}
}  // namespace detail

// Runs `tasks` side by side on the awaiting task's executor and gives their
// results in the order of `tasks`. Cancelling the awaiting task cancels them
// all (their results, whatever they return then, are still collected).
template <class T>
  requires(!std::is_void_v<T>)
Task<std::vector<T>> whenAll(std::vector<Task<T>> tasks) {
  Executor& executor = co_await currentExecutor();
  TaskGroup<std::pair<std::size_t, T>> group(executor);
  for (std::size_t i = 0; i < tasks.size(); ++i) group.add(detail::indexed(i, std::move(tasks[i])));
  std::vector<std::optional<T>> slots(tasks.size());
  while (auto result = co_await group.next()) slots[result->first].emplace(std::move(result->second));
  std::vector<T> results;
  results.reserve(slots.size());
  for (auto& slot : slots) results.push_back(std::move(*slot));
  co_return results;
}

inline Task<> whenAll(std::vector<Task<>> tasks) {
  Executor& executor = co_await currentExecutor();
  TaskGroup<void> group(executor);
  for (auto& task : tasks) group.add(std::move(task));
  co_await group.waitForAll();
}

// Runs `tasks` side by side on the awaiting task's executor; the first to
// finish gives the result, the others are cancelled and waited for before
// it is returned (a time-out races an operation this way). `tasks` must not
// be empty.
template <class T>
  requires(!std::is_void_v<T>)
Task<T> whenAny(std::vector<Task<T>> tasks) {
  if (tasks.empty()) zorb::detail::badResultAccess(Error("task", "whenAny of no tasks"));
  Executor& executor = co_await currentExecutor();
  TaskGroup<T> group(executor);
  for (auto& task : tasks) group.add(std::move(task));
  std::optional<T> first = co_await group.next();
  group.cancelAll();
  co_await group.waitForAll();
  co_return std::move(*first);
}

}  // namespace zorb::runtime
