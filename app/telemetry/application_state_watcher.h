// Turns the application's will-resign-active and will-enter-foreground
// notifications into calls on its listeners, in the order they were added,
// on the main loop (each notification posts one job there, which does
// nothing once the watcher is gone).
//
// Threading: `start` and `addListener` on the main loop; notifications may
// be posted from any thread.
// Ownership: shared (the observers hold it weakly); shares its listeners.
// The observers stay registered for the life of the notification center.
// Example:
//   auto watcher = std::make_shared<ApplicationStateWatcher>(loop, NotificationCenter::defaultCenter());
//   watcher->addListener(sessionManager);
//   watcher->start();
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "app/telemetry/application_state_listener.h"
#include "platform/foundation/notification_center.h"
#include "platform/runtime/executor.h"

namespace zorb::telemetry {

class ApplicationStateWatcher : public std::enable_shared_from_this<ApplicationStateWatcher> {
 public:
  ApplicationStateWatcher(runtime::Executor& mainLoop, foundation::NotificationCenter& center)
      : mainLoop_(mainLoop), center_(center) {}

  void start();
  void addListener(std::shared_ptr<ApplicationStateListener> listener);
  void removeAllListeners();
  std::size_t listenerCount() const;

 private:
  void notify(bool enteringForeground);

  runtime::Executor& mainLoop_;
  foundation::NotificationCenter& center_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<ApplicationStateListener>> listeners_;
};

}  // namespace zorb::telemetry
