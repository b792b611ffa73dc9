/*
 * Replaces the session id when the app returns to the foreground after the expiry time. Resigning
 * active moves the expiry forward and entering the foreground compares the clock with it; the id,
 * the expiry and the listener share one lock.
 */
#include "app/telemetry/session_manager.h"

#include "app/telemetry/random_id_generator.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::telemetry {

SessionManager::SessionManager(SessionID first, std::shared_ptr<DateProviderProtocol> dateProvider,
                               double backgroundSessionExpiry)
    : dateProvider_(std::move(dateProvider)),
      sessionID_(first),
      backgroundSessionExpiry_(backgroundSessionExpiry) {}

SessionID SessionManager::sessionID() const {
  std::lock_guard lock(mutex_);
  return sessionID_;
}

double SessionManager::backgroundSessionExpiry() const {
  std::lock_guard lock(mutex_);
  return backgroundSessionExpiry_;
}

void SessionManager::setTracer(std::shared_ptr<SessionChangeListener> tracer) {
  std::lock_guard lock(mutex_);
  tracer_ = std::move(tracer);
}

void SessionManager::applicationWillEnterForeground() {
  ZORB_ASSERT_UI_THREAD();
  const double now = dateProvider_->now();
  SessionID previous, current;
  std::shared_ptr<SessionChangeListener> tracer;
  {
    std::lock_guard lock(mutex_);
    // After resigning at 1000 the expiry is 1300: a return at 1300 keeps the session, one at 1301
    // starts a new one.
    if (!(now > backgroundSessionExpiry_)) return;
    previous = sessionID_;
    sessionID_ = SessionID{RandomIdGenerator::traceId()};
    current = sessionID_;
    tracer = tracer_;
  }
  // The lock is released by now, so the listener can call sessionID() without a deadlock.
  if (tracer) tracer->sessionDidChange(previous, current);
}

void SessionManager::applicationWillResignActive() {
  ZORB_ASSERT_UI_THREAD();
  const double now = dateProvider_->now();
  std::lock_guard lock(mutex_);
  backgroundSessionExpiry_ = now + kBackgroundSessionTimeout;
}

}  // namespace zorb::telemetry
