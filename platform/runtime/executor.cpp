/*
 * Gives each executor its link and a default withdrawable delay built on postAfter: the queued job
 * and the handle share a slot, and whichever locks it first takes the job out.
 */
#include "platform/runtime/executor.h"

#include <memory>
#include <mutex>

#include "platform/runtime/executor_link.h"

namespace zorb::runtime {

Executor::Executor() : link_(std::make_shared<ExecutorLink>(*this)) {}

Executor::~Executor() {
  link_->close();
  link_->freeStrandedTasks();
}

DelayedJob Executor::postAfterWithdrawable(Clock::Duration delay, Job job) {
  // The queued job only holds the real one, which a withdrawal drops.
  struct Slot {
    std::mutex mutex;
    Job job;
  };
  auto slot = std::make_shared<Slot>();
  slot->job = std::move(job);
  postAfter(delay, [slot] {
    Job job;
    {
      std::lock_guard lock(slot->mutex);
      job = std::move(slot->job);
    }
    if (job) job();
  });
  return DelayedJob([weak = std::weak_ptr<Slot>(slot)] {
    // Declared outside the locked block, so the job is destroyed after the mutex is released and
    // its cleanup cannot deadlock on it.
    Job dropped;
    if (auto slot = weak.lock()) {
      std::lock_guard lock(slot->mutex);
      dropped = std::move(slot->job);
    }
  });
}

void Executor::closeLink() { link_->close(); }

void Executor::freeStrandedTasks() { link_->freeStrandedTasks(); }

}  // namespace zorb::runtime
