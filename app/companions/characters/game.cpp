/*
 * Queued events reach one handler through a drain posted to its executor, and a flag keeps yields
 * from posting a second while one is pending. Attaching or detaching raises the generation, so a
 * drain posted for an earlier consumer returns without taking an event. The queue outlives both
 * calls, which is how waiting events pass to the next consumer.
 */
#include "app/companions/characters/game.h"

#include <memory>
#include <utility>

namespace zorb::companions {

GameEventChannel::~GameEventChannel() {
  std::lock_guard lock(mutex_);
  *alive_ = false;
}

void GameEventChannel::yield(GameEvents event) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(event));
  scheduleDrain();
}

void GameEventChannel::attach(runtime::Executor& executor, Handler handler) {
  std::lock_guard lock(mutex_);
  executor_ = &executor;
  handler_ = std::move(handler);
  ++generation_;
  drainScheduled_ = false;
  scheduleDrain();
}

void GameEventChannel::detach() {
  std::lock_guard lock(mutex_);
  executor_ = nullptr;
  handler_ = nullptr;
  ++generation_;
  drainScheduled_ = false;
}

std::size_t GameEventChannel::pendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

// Called with the lock held.
void GameEventChannel::scheduleDrain() {
  if (!executor_ || drainScheduled_ || queue_.empty()) return;
  drainScheduled_ = true;
  std::uint64_t generation = generation_;
  std::weak_ptr<bool> alive = alive_;
  executor_->post([this, alive, generation] {
    auto guard = alive.lock();
    if (!guard || !*guard) return;
    drain(generation);
  });
}

void GameEventChannel::drain(std::uint64_t generation) {
  for (;;) {
    GameEvents event;
    Handler handler;
    {
      std::lock_guard lock(mutex_);
      if (generation != generation_ || !handler_) return;
      if (queue_.empty()) {
        // Cleared under the lock that saw the queue empty, so a later yield posts a new drain.
        drainScheduled_ = false;
        return;
      }
      event = std::move(queue_.front());
      queue_.pop_front();
      // Copied so the handler runs unlocked and may itself call yield or detach without deadlock.
      handler = handler_;
    }
    handler(event);
  }
}

}  // namespace zorb::companions
