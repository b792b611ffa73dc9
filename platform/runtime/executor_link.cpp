/*
 * Moves an executor's link from open through closing to closed, with one mutex guarding the phase,
 * the refused jobs and the attached chains. post passes jobs on while open, close waits out the
 * posts in flight, and freeStrandedTasks then empties both collections before it marks the link
 * closed.
 */
#include "platform/runtime/executor_link.h"

#include <utility>

#include "platform/runtime/task_context.h"

namespace zorb::runtime {

bool ExecutorLink::post(Executor::Job job) {
  {
    std::unique_lock lock(mutex_);
    if (phase_ == Phase::closing) {
      refused_.push_back(std::move(job));
      return false;
    }
    if (phase_ == Phase::closed) {
      lock.unlock();
      job = nullptr;  // dropped outside the lock: freeing a chain may post again
      return false;
    }
    // Counted under the same lock that saw the phase open, so close() cannot return while the
    // unlocked executor_.post below still runs.
    ++posting_;
  }
  executor_.post(std::move(job));
  {
    std::lock_guard lock(mutex_);
    if (--posting_ == 0) idle_.notify_all();
  }
  return true;
}

std::uint64_t ExecutorLink::attach(std::weak_ptr<TaskContext> context) {
  std::lock_guard lock(mutex_);
  if (phase_ == Phase::closed) return 0;
  const auto id = nextId_++;
  attached_.emplace(id, std::move(context));
  return id;
}

void ExecutorLink::detach(std::uint64_t id) {
  std::weak_ptr<TaskContext> dropped;
  std::lock_guard lock(mutex_);
  auto it = attached_.find(id);
  if (it == attached_.end()) return;
  dropped = std::move(it->second);
  attached_.erase(it);
}

void ExecutorLink::close() {
  std::unique_lock lock(mutex_);
  if (phase_ == Phase::open) phase_ = Phase::closing;
  idle_.wait(lock, [this] { return posting_ == 0; });
}

void ExecutorLink::freeStrandedTasks() {
  for (;;) {
    std::vector<Executor::Job> jobs;
    std::map<std::uint64_t, std::weak_ptr<TaskContext>> chains;
    {
      std::lock_guard lock(mutex_);
      if (phase_ == Phase::open) return;  // close() first
      jobs.swap(refused_);
      chains.swap(attached_);
      // Freeing jobs or chains can refuse or attach more, so closed is set only under a lock that
      // finds both empty.
      if (jobs.empty() && chains.empty()) {
        phase_ = Phase::closed;
        return;
      }
    }
    jobs.clear();
    for (auto& [id, weak] : chains) {
      if (auto context = weak.lock()) context->freeUnlessAway();
    }
  }
}

}  // namespace zorb::runtime
