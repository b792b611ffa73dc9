/*
 * Relays each notification in two hops: the observer runs first and queues a main-loop job, which
 * then calls the listeners.
 */
#include "app/telemetry/application_state_watcher.h"

namespace zorb::telemetry {

void ApplicationStateWatcher::start() {
  // Needs a watcher owned by a shared_ptr; otherwise this is empty and notifications are dropped.
  // A second `start` adds another pair of observers, so listeners would be called twice.
  std::weak_ptr<ApplicationStateWatcher> weak = weak_from_this();
  for (const bool foreground : {false, true}) {
    center_.addObserver(foreground ? foundation::kApplicationWillEnterForeground
                                   : foundation::kApplicationWillResignActive,
                        [weak, foreground] {
                          auto watcher = weak.lock();
                          if (!watcher) return;
                          watcher->mainLoop_.post([weak, foreground] {
                            if (auto w = weak.lock()) w->notify(foreground);
                          });
                        });
  }
}

void ApplicationStateWatcher::addListener(std::shared_ptr<ApplicationStateListener> listener) {
  std::lock_guard lock(mutex_);
  listeners_.push_back(std::move(listener));
}

void ApplicationStateWatcher::removeAllListeners() {
  std::lock_guard lock(mutex_);
  listeners_.clear();
}

std::size_t ApplicationStateWatcher::listenerCount() const {
  std::lock_guard lock(mutex_);
  return listeners_.size();
}

void ApplicationStateWatcher::notify(bool enteringForeground) {
  std::vector<std::shared_ptr<ApplicationStateListener>> listeners;
  {
    std::lock_guard lock(mutex_);
    // Copied so that listeners run unlocked and may add or clear listeners without deadlocking.
    // One removed during the round stays alive and still gets this call.
    listeners = listeners_;
  }
  for (const auto& listener : listeners) {
    if (enteringForeground) listener->applicationWillEnterForeground();
    else listener->applicationWillResignActive();
  }
}

}  // namespace zorb::telemetry
