// TaskContext: what a running coroutine task and the tasks it awaits share:
// the executor they resume on and their cancellation flag.
//
// A task started with `spawn` gets a fresh context; a task awaited by another
// runs in the awaiting task's context, which is how cancellation reaches the
// whole chain of awaited tasks. Waits register a callback with `onCancel` so
// that cancelling wakes them at once.
//
// Wake-ups that come from other threads go back through `post`, which
// reaches the executor by its link and drops the job once the executor is
// gone; `executor()` itself is only for code running on the executor.
//
// Threading: all methods may be called from any thread. Cancel callbacks run
// on the thread that calls `cancel()` and must only hand work to an executor.
// Ownership: shared by the tasks of one chain and their handle. Made with
// make_shared: a context so made is attached to its executor's link while
// its chain runs, and freed with the executor.
//
// Example (inside an awaitable's await_suspend):
//   auto id = context->onCancel([state] { state->wake(); });
//   if (id == 0) { /* already cancelled: do not suspend */ }
#pragma once

#include <atomic>
#include <coroutine>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/runtime/executor.h"
#include "platform/runtime/executor_link.h"
#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class TaskContext : public std::enable_shared_from_this<TaskContext> {
 public:
  explicit TaskContext(Executor& executor) : executor_(executor), link_(executor.link()) {}
  ~TaskContext();

  TaskContext(const TaskContext&) = delete;
  TaskContext& operator=(const TaskContext&) = delete;

  // The executor, for code running on it (it is alive while it runs code).
  Executor& executor() const { return executor_; }
  // Hands `job` to the executor from any thread; false, with the job dropped,
  // once the executor is going.
  bool post(Executor::Job job) { return link_->post(std::move(job)); }

  bool isCancelled() const { return cancelled_.load(); }

  // Sets the flag and runs the registered callbacks; later calls do nothing.
  void cancel();

  // Registers `fn` to run once on cancellation and returns its id, or
  // returns 0 without keeping `fn` when the context is already cancelled.
  std::uint64_t onCancel(UniqueFunction<void()> fn);
  // Forgets a callback that has not run yet.
  void removeOnCancel(std::uint64_t id);

  // The frame at the root of the chain (the one `spawn` made), which owns
  // every frame of the tasks it awaits; none once it has finished.
  void setRoot(std::coroutine_handle<> root);
  // Destroys the whole chain unrun, once. Used when the job that was to
  // resume it is dropped because its executor went away, so that no frame
  // leaks. Does nothing once the root has finished.
  void destroyChain();

  // The chain runs code on another executor (`runOn`) until `setAway(false)`.
  void setAway(bool away);
  // The executor is gone: destroys the chain unless it is away, in which
  // case its return trip, refused, destroys it.
  void freeUnlessAway();

 private:
  void destroyChainIf(bool evenIfAway);

  Executor& executor_;
  std::shared_ptr<ExecutorLink> link_;
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, UniqueFunction<void()>> callbacks_;
  std::coroutine_handle<> root_;
  std::uint64_t linkId_ = 0;  // attached to the link while non-zero
  bool away_ = false;
};

}  // namespace zorb::runtime
