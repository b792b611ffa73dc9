// Record a zero-length span whenever the screen ("screen.change"), the
// session ("sessionId.change") or the user ("user.session.start",
// "user.session.end", "user.change") changes, with the old and new values
// as text attributes (absent values left out).
//
// Threading: run on the thread that changes the provider.
// Ownership: hold the client's tracer weakly (the providers they are
// attached to are read by the tracer's own processors); once the tracer
// provider is gone they record nothing.
// Example:
//   screenNameProvider.setTracer(std::make_shared<ScreenNameChangeTracer>(tracer));
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/telemetry/screen_name_provider.h"
#include "app/telemetry/session_manager.h"
#include "app/telemetry/tracer.h"
#include "app/telemetry/user_provider.h"

namespace zorb::telemetry {

// Starts and ends at once a span with the present values of `attributes`.
void recordChangeSpan(const Tracer::Weak& tracer, const std::string& name,
                      const std::vector<std::pair<std::string, std::optional<std::string>>>& attributes);

class ScreenNameChangeTracer final : public ScreenNameChangeListener {
 public:
  explicit ScreenNameChangeTracer(const Tracer& tracer) : tracer_(tracer) {}
  void screenNameDidChange(const std::optional<std::string>& previous,
                           const std::optional<std::string>& current) override;

 private:
  Tracer::Weak tracer_;
};

class SessionChangeTracer final : public SessionChangeListener {
 public:
  explicit SessionChangeTracer(const Tracer& tracer) : tracer_(tracer) {}
  void sessionDidChange(const SessionID& previous, const SessionID& current) override;

 private:
  Tracer::Weak tracer_;
};

class UserChangeTracer final : public UserChangeListener {
 public:
  explicit UserChangeTracer(const Tracer& tracer) : tracer_(tracer) {}
  void userDidChange(const std::optional<ChronosphereUser>& previous,
                     const std::optional<ChronosphereUser>& current) override;

 private:
  Tracer::Weak tracer_;
};

}  // namespace zorb::telemetry
