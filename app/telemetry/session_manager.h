// The telemetry session: a random 128-bit id carried by every span as
// "session.id". A session lasts until the app comes back to the foreground
// more than 300 seconds after it last resigned active; the new id is then
// announced to the session change listener.
//
// Threading: the life-cycle calls come on the main loop; `sessionID` is read
// from the threads that start spans (guarded by a lock).
// Ownership: borrows nothing; shares the date provider and the listener.
// Example:
//   SessionManager sessions(SessionID{RandomIdGenerator::traceId()}, dates, dates->now() + 300);
//   sessions.sessionID().text();  // 32 hexadecimal digits
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "app/telemetry/application_state_listener.h"
#include "app/telemetry/date_provider.h"
#include "app/telemetry/span_context.h"

namespace zorb::telemetry {

struct SessionID {
  TraceId traceID;
  // The trace-id form: high half then low half, 32 lower-case digits.
  std::string text() const { return traceIdText(traceID); }
  friend bool operator==(const SessionID&, const SessionID&) = default;
};

class SessionChangeListener {
 public:
  virtual ~SessionChangeListener() = default;
  virtual void sessionDidChange(const SessionID& previous, const SessionID& current) = 0;
};

class SessionManagerProtocol {
 public:
  virtual ~SessionManagerProtocol() = default;
  virtual SessionID sessionID() const = 0;
};

class SessionManager final : public SessionManagerProtocol, public ApplicationStateListener {
 public:
  static constexpr double kBackgroundSessionTimeout = 300;

  SessionManager(SessionID first, std::shared_ptr<DateProviderProtocol> dateProvider,
                 double backgroundSessionExpiry);

  SessionID sessionID() const override;
  double backgroundSessionExpiry() const;
  void setTracer(std::shared_ptr<SessionChangeListener> tracer);

  // A new session when the expiry has passed (strictly).
  void applicationWillEnterForeground() override;
  // The session now expires 300 seconds from now.
  void applicationWillResignActive() override;

 private:
  std::shared_ptr<DateProviderProtocol> dateProvider_;
  mutable std::mutex mutex_;
  SessionID sessionID_;
  double backgroundSessionExpiry_;
  std::shared_ptr<SessionChangeListener> tracer_;
};

}  // namespace zorb::telemetry
