// TaskContext: what a running coroutine task and the tasks it awaits share:
// the executor they resume on and their cancellation flag.
//
// A task started with `spawn` gets a fresh context; a task awaited by another
// runs in the awaiting task's context, which is how cancellation reaches the
// whole chain of awaited tasks. Waits register a callback with `onCancel` so
// that cancelling wakes them at once.
//
// Threading: all methods may be called from any thread. Cancel callbacks run
// on the thread that calls `cancel()` and must only hand work to an executor.
// Ownership: shared by the tasks of one chain and their handle.
//
// Example (inside an awaitable's await_suspend):
//   auto id = context->onCancel([state] { state->wake(); });
//   if (id == 0) { /* already cancelled: do not suspend */ }
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/runtime/executor.h"
#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class TaskContext {
 public:
  explicit TaskContext(Executor& executor) : executor_(executor) {}

  TaskContext(const TaskContext&) = delete;
  TaskContext& operator=(const TaskContext&) = delete;

  Executor& executor() const { return executor_; }

  bool isCancelled() const { return cancelled_.load(); }

  // Sets the flag and runs the registered callbacks; later calls do nothing.
  void cancel();

  // Registers `fn` to run once on cancellation and returns its id, or
  // returns 0 without keeping `fn` when the context is already cancelled.
  std::uint64_t onCancel(UniqueFunction<void()> fn);
  // Forgets a callback that has not run yet.
  void removeOnCancel(std::uint64_t id);

  // The frame at the root of the chain (the one `spawn` made), which owns
  // every frame of the tasks it awaits.
  void setRoot(std::coroutine_handle<> root);
  // Destroys the whole chain unrun, once. Used when the job that was to
  // resume it is dropped because its executor went away, so that no frame
  // leaks. Does nothing once the root has finished.
  void destroyChain();

 private:
  Executor& executor_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, UniqueFunction<void()>> callbacks_;
  std::coroutine_handle<> root_;
};

}  // namespace zorb::runtime
