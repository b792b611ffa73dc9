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
  for (auto& [id, fn] : callbacks) fn();
}

std::uint64_t TaskContext::onCancel(UniqueFunction<void()> fn) {
  std::lock_guard lock(mutex_);
  if (cancelled_.load()) return 0;
  const auto id = nextId_++;
  callbacks_.emplace(id, std::move(fn));
  return id;
}

void TaskContext::removeOnCancel(std::uint64_t id) {
  UniqueFunction<void()> dropped;
  std::lock_guard lock(mutex_);
  auto it = callbacks_.find(id);
  if (it == callbacks_.end()) return;
  dropped = std::move(it->second);
  callbacks_.erase(it);
}

void TaskContext::setRoot(std::coroutine_handle<> root) {
  std::lock_guard lock(mutex_);
  root_ = root;
}

void TaskContext::destroyChain() {
  std::coroutine_handle<> root;
  {
    std::lock_guard lock(mutex_);
    root = std::exchange(root_, {});
  }
  if (root) root.destroy();
}

}  // namespace zorb::runtime
