// The app's telemetry client: traces, the app's own metrics (meter
// "meter.user"), the current screen, shared span attributes and the
// telemetry user, over the tracer and meter providers the builder wired.
// `setUp` builds, starts and registers the app's one client in the app's
// registry; a second set-up with the same registry logs "Chronosphere is
// already set up." and answers a no-op client; the registry's `shared`
// answers the registered client or a no-op one; `tearDown` unregisters the
// client and shuts it down.
//
// Threading: every operation may be called from any thread; set-up and
// tear-down during start-up and shut-down (main loop).
// Ownership: the registry shares the client; the client owns its providers.
// Example:
//   auto client = Chronosphere::setUp(registry, appTelemetryConfiguration(settings), environment);
//   registry.shared()->recordCounter("chat_message_sent", std::int64_t{1});
#pragma once

#include <memory>

#include "app/telemetry/application_state_watcher.h"
#include "app/telemetry/chronosphere_configuration.h"
#include "app/telemetry/chronosphere_protocol.h"
#include "app/telemetry/meter_provider.h"
#include "app/telemetry/screen_name_provider.h"
#include "app/telemetry/session_manager.h"
#include "app/telemetry/shared_attributes_provider.h"
#include "app/telemetry/telemetry_environment.h"
#include "app/telemetry/tracer.h"
#include "app/telemetry/user_provider.h"

namespace zorb::telemetry {

class ChronosphereRegistry;

class Chronosphere final : public ChronosphereProtocol {
 public:
  struct Parts {
    ChronosphereConfiguration configuration;
    std::shared_ptr<MeterProvider> meterProvider;
    std::shared_ptr<SharedAttributesProvider> sharedAttributesProvider;
    std::shared_ptr<SessionManager> sessionManager;
    std::shared_ptr<ScreenNameProvider> screenNameProvider;
    std::shared_ptr<UserProvider> userProvider;
    std::shared_ptr<ApplicationStateWatcher> applicationStateWatcher;
  };
  explicit Chronosphere(Parts parts) : parts_(std::move(parts)) {}

  static std::shared_ptr<ChronosphereProtocol> setUp(ChronosphereRegistry& registry,
                                                     const ChronosphereConfiguration& configuration,
                                                     const TelemetryEnvironment& environment);
  static void tearDown(ChronosphereRegistry& registry);

  // Attaches the change tracers and starts the application state watcher.
  void start();
  // Shuts the tracer provider down (its processors flush and stop) and
  // forgets the watcher's listeners; the meter provider keeps running.
  void shutdown();

  const Parts& parts() const { return parts_; }
  // The client's tracer, from the process-wide tracer provider.
  Tracer tracer() const;

  void recordCounter(const std::string& name, std::int64_t value) override;
  void recordCounter(const std::string& name, double value) override;
  void recordUpDownCounter(const std::string& name, std::int64_t value) override;
  void recordUpDownCounter(const std::string& name, double value) override;
  void recordHistogram(const std::string& name, std::int64_t value) override;
  void recordHistogram(const std::string& name, double value) override;
  void setScreenName(const std::string& name) override;
  void setSharedAttributes(const SpanAttributes& attributes) override;
  void setSharedAttribute(const SpanAttributeValue& value, const std::string& key) override;
  void removeSharedAttributes(const std::vector<std::string>& keys) override;
  void removeSharedAttribute(const std::string& key) override;
  void trace(const std::string& name, const SpanAttributes& attributes) override;
  void traceError(const std::string& name, const Error& error) override;
  void traceError(const std::string& name, const Error& error, const SpanAttributes& attributes) override;
  void clearUser() override;
  void setUser(const ChronosphereUser& user) override;

 private:
  Parts parts_;
};

}  // namespace zorb::telemetry
