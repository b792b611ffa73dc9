/*
 * Keeps the screen name and its listener under one lock, and announces a change only after the
 * lock is released.
 */
#include "app/telemetry/screen_name_provider.h"

namespace zorb::telemetry {

std::optional<std::string> ScreenNameProvider::screenName() const {
  std::lock_guard lock(mutex_);
  return screenName_;
}

void ScreenNameProvider::setScreenName(const std::string& name) {
  std::optional<std::string> previous;
  std::shared_ptr<ScreenNameChangeListener> tracer;
  {
    std::lock_guard lock(mutex_);
    if (screenName_ && *screenName_ == name) return;
    previous = std::move(screenName_);
    screenName_ = name;
    // This shared copy keeps the listener alive through the call below, even if setTracer replaces
    // it meanwhile.
    tracer = tracer_;
  }
  if (tracer) tracer->screenNameDidChange(previous, name);
}

void ScreenNameProvider::setTracer(std::shared_ptr<ScreenNameChangeListener> tracer) {
  std::lock_guard lock(mutex_);
  tracer_ = std::move(tracer);
}

}  // namespace zorb::telemetry
