/*
 * Guards a task chain's cancel callbacks and root frame with one mutex, taking them out under the
 * lock and acting on them after it. Callbacks wait by id until cancelled or removed. The root
 * stays until it finishes or is destroyed, and its link registration goes with it.
 */
#include "platform/runtime/task_context.h"

#include <utility>

namespace zorb::runtime {

void TaskContext::cancel() {
  std::map<std::uint64_t, UniqueFunction<void()>> callbacks;
  {
    std::lock_guard lock(mutex_);
    if (cancelled_.exchange(true)) return;
    callbacks.swap(callbacks_);
  }
  // Run unlocked, because a callback that re-entered this context would deadlock on mutex_.
  for (auto& [id, fn] : callbacks) fn();
}

std::uint64_t TaskContext::onCancel(UniqueFunction<void()> fn) {
  std::lock_guard lock(mutex_);
  // Checked under the lock that cancel() sets the flag in, so a callback is either swapped out and
  // run or refused with 0.
  if (cancelled_.load()) return 0;
  const auto id = nextId_++;
  callbacks_.emplace(id, std::move(fn));
  return id;
}

void TaskContext::removeOnCancel(std::uint64_t id) {
  // Declared before the lock, so the callback's captures are destroyed after unlocking.
  UniqueFunction<void()> dropped;
  std::lock_guard lock(mutex_);
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) return;
  dropped = std::move(it->second);
  callbacks_.erase(it);
}

TaskContext::~TaskContext() {
  if (linkId_ != 0) link_->detach(linkId_);
}

void TaskContext::setRoot(std::coroutine_handle<> root) {
  std::uint64_t detached = 0;
  bool attach = false;
  {
    std::lock_guard lock(mutex_);
    root_ = root;
    if (root) {
      attach = linkId_ == 0;
    } else {
      detached = std::exchange(linkId_, 0);
    }
  }
  if (detached != 0) link_->detach(detached);
  if (!attach) return;
  // Only a shared context can be found again when the executor goes.
  std::weak_ptr<TaskContext> self = weak_from_this();
  if (self.expired()) return;
  const auto id = link_->attach(std::move(self));
  std::lock_guard lock(mutex_);
  linkId_ = id;
}

void TaskContext::destroyChain() { destroyChainIf(true); }

void TaskContext::setAway(bool away) {
  std::lock_guard lock(mutex_);
  away_ = away;
}

void TaskContext::freeUnlessAway() { destroyChainIf(false); }

void TaskContext::destroyChainIf(bool evenIfAway) {
  std::coroutine_handle<> root;
  std::uint64_t detached = 0;
  {
    std::lock_guard lock(mutex_);
    if (away_ && !evenIfAway) return;
    // Emptying root_ lets only one caller destroy the frame; a second finds null.
    root = std::exchange(root_, {});
    detached = std::exchange(linkId_, 0);
  }
  if (detached != 0) link_->detach(detached);
  if (root) root.destroy();
}

}  // namespace zorb::runtime
