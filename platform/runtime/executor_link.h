// ExecutorLink: the way to an executor that stays safe after it is gone.
//
// Work that finishes on another thread (a network reply, a pool job, a
// cancellation) hands the waiting task back to its executor. The executor may
// already be destroyed by then, so tasks never keep a bare reference for
// that: they post through the executor's link. While the executor lives, the
// link passes jobs on; from the moment its destruction begins, the link
// refuses them and the job is dropped unrun (a dropped resumption frees the
// task's chain of frames instead).
//
// The link also knows the task chains spawned on its executor and not yet
// finished. When the executor goes, it frees them on its own thread, so that
// a task waiting on something outside (a reply, a callback) goes with its
// executor instead of leaking or waking later on a foreign thread. A chain
// that is away running code on another executor (`runOn`) is left to be freed
// by its own return trip, which the link then refuses.
//
// Threading: `post`, `attach` and `detach` from any thread, at any time;
// `close` and `freeStrandedTasks` from the executor's destructor only.
// Ownership: made and kept by its Executor; shared by the contexts of the
// tasks spawned on it, which may outlive the executor.
//
// Example (inside an awaitable, for a wake-up from any thread):
//   context->post(ResumeJob(handle, context));  // context->post uses the link
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/runtime/executor.h"

namespace zorb::runtime {

class TaskContext;

class ExecutorLink {
 public:
  explicit ExecutorLink(Executor& executor) : executor_(executor) {}

  ExecutorLink(const ExecutorLink&) = delete;
  ExecutorLink& operator=(const ExecutorLink&) = delete;

  // Hands `job` to the executor while it lives and returns true. Once the
  // executor is going, returns false and drops the job: while it frees its
  // tasks, on that thread; after that, on the calling thread.
  bool post(Executor::Job job);

  // Records a chain spawned on the executor (to be freed with it); the id
  // for `detach`, or 0 when the executor is already gone.
  std::uint64_t attach(std::weak_ptr<TaskContext> context);
  void detach(std::uint64_t id);

  // The executor is being destroyed: later posts are refused. Returns once
  // the posts already under way have reached the executor. A second call
  // does nothing.
  void close();
  // After `close`, once none of the executor's jobs runs any more: frees,
  // on the calling thread, every attached chain not away on another
  // executor and every job refused meanwhile (also those refused while
  // doing so). Posts refused afterwards are dropped on their own thread.
  void freeStrandedTasks();

 private:
  enum class Phase { open, closing, closed };

  Executor& executor_;
  std::mutex mutex_;
  std::condition_variable idle_;
  Phase phase_ = Phase::open;
  int posting_ = 0;
  std::vector<Executor::Job> refused_;
  std::uint64_t nextId_ = 1;
  std::map<std::uint64_t, std::weak_ptr<TaskContext>> attached_;
};

}  // namespace zorb::runtime
