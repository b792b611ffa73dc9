// The signed-in user as telemetry knows it (id, e-mail, full name, user
// name), carried by every span; a change is announced to the user change
// listener (once the client has started). Two users are the same when all
// four fields are equal.
//
// Threading: any thread (a lock guards the state; the listener is called
// outside it).
// Example:
//   provider.setUser(ChronosphereUser{"u1", "a@b.c", "Ada", std::nullopt});
//   provider.setUser(std::nullopt);  // signed out
#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "app/models/user_profile.h"

namespace zorb::telemetry {

// The telemetry view of the signed-in user.
using ChronosphereUser = models::ChronoUserProfile;

class UserChangeListener {
 public:
  virtual ~UserChangeListener() = default;
  virtual void userDidChange(const std::optional<ChronosphereUser>& previous,
                             const std::optional<ChronosphereUser>& current) = 0;
};

class UserProviderProtocol {
 public:
  virtual ~UserProviderProtocol() = default;
  virtual std::optional<ChronosphereUser> user() const = 0;
  virtual void setUser(const std::optional<ChronosphereUser>& user) = 0;
};

// Both absent, or both present with all four fields equal.
bool sameUser(const std::optional<ChronosphereUser>& a, const std::optional<ChronosphereUser>& b);

class UserProvider final : public UserProviderProtocol {
 public:
  std::optional<ChronosphereUser> user() const override;
  void setUser(const std::optional<ChronosphereUser>& user) override;
  void setTracer(std::shared_ptr<UserChangeListener> tracer);

 private:
  mutable std::mutex mutex_;
  std::optional<ChronosphereUser> user_;
  std::shared_ptr<UserChangeListener> tracer_;
};

}  // namespace zorb::telemetry
