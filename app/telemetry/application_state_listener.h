// Told when the app is about to leave the foreground and when it comes back
// (by the application state watcher, on the main loop).
//
// Threading: called on the main loop.
#pragma once

namespace zorb::telemetry {

class ApplicationStateListener {
 public:
  virtual ~ApplicationStateListener() = default;
  virtual void applicationWillEnterForeground() = 0;
  virtual void applicationWillResignActive() = 0;
};

}  // namespace zorb::telemetry
