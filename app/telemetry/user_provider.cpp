/*
 * Holds the current user and one listener, and announces a change only when the new user differs
 * from the stored one. Comparing, storing and picking the listener happen under one lock, so
 * concurrent calls cannot interleave there.
 */
#include "app/telemetry/user_provider.h"

namespace zorb::telemetry {

bool sameUser(const std::optional<ChronosphereUser>& a, const std::optional<ChronosphereUser>& b) {
  if (!a || !b) return !a && !b;
  return *a == *b;
}

std::optional<ChronosphereUser> UserProvider::user() const {
  std::lock_guard lock(mutex_);
  return user_;
}

void UserProvider::setUser(const std::optional<ChronosphereUser>& user) {
  std::optional<ChronosphereUser> previous;
  std::shared_ptr<UserChangeListener> tracer;
  {
    std::lock_guard lock(mutex_);
    if (sameUser(user_, user)) return;
    previous = std::move(user_);
    user_ = user;
    // The copied pointer keeps the listener alive during the call below, even if setTracer
    // replaces it meanwhile.
    tracer = tracer_;
  }
  if (tracer) tracer->userDidChange(previous, user);
}

void UserProvider::setTracer(std::shared_ptr<UserChangeListener> tracer) {
  std::lock_guard lock(mutex_);
  tracer_ = std::move(tracer);
}

}  // namespace zorb::telemetry
