#include "tools/devbackend/pacer.h"

namespace zorb::devbackend {

Pacer::Pacer() : thread_([this] { run(); }) {}

Pacer::~Pacer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

std::uint64_t Pacer::schedule(std::chrono::milliseconds delay, std::function<void()> job) {
  std::lock_guard lock(mutex_);
  const std::uint64_t id = nextId_++;
  const auto when = Clock::now() + delay;
  jobs_.emplace(std::make_pair(when, id), std::move(job));
  due_[id] = when;
  cv_.notify_all();
  return id;
}

bool Pacer::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = due_.find(id);
  if (it == due_.end()) return false;
  jobs_.erase({it->second, id});
  due_.erase(it);
  return true;
}

void Pacer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (jobs_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto first = jobs_.begin();
    const Clock::time_point due = first->first.first;  // the job may go while we wait
    if (due > Clock::now()) {
      cv_.wait_until(lock, due);
      continue;
    }
    auto job = std::move(first->second);
    due_.erase(first->first.second);
    jobs_.erase(first);
    lock.unlock();
    job();
    lock.lock();
  }
}

}  // namespace zorb::devbackend
