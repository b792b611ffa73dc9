/*
 * Runs the client's life cycle and forwards its operations. Set-up builds the client, starts it
 * and then registers it; tear-down takes it out of the registry before shutting it down. Metrics
 * go to the meter provider held in parts_, while spans go through the process-wide tracer
 * provider. Context setters change provider objects that the span processors also hold.
 */
#include "app/telemetry/chronosphere.h"

#include "app/telemetry/change_tracers.h"
#include "app/telemetry/chronosphere_builder.h"
#include "app/telemetry/chronosphere_registry.h"
#include "app/telemetry/common_resource_builder.h"
#include "app/telemetry/instrument_factories.h"
#include "app/telemetry/system_log.h"
#include "app/telemetry/telemetry_metric_emitters.h"
#include "app/telemetry/telemetry_providers.h"

namespace zorb::telemetry {

std::shared_ptr<ChronosphereProtocol> Chronosphere::setUp(ChronosphereRegistry& registry,
                                                          const ChronosphereConfiguration& configuration,
                                                          const TelemetryEnvironment& environment) {
  if (registry.registered()) {
    systemLog("Chronosphere is already set up.");
    // The no-op client is not registered, so the first client stays in place and the second
    // caller's records go nowhere.
    return std::make_shared<NoOpChronosphere>();
  }
  auto client = ChronosphereBuilder::build(configuration, environment);
  // Started before registration, so whoever gets the client from the registry finds its change
  // tracers attached.
  client->start();
  registry.registerClient(client);
  return client;
}

void Chronosphere::tearDown(ChronosphereRegistry& registry) {
  auto client = registry.take();
  // The registry holds the protocol type, so the cast finds the real client. An empty result or
  // another implementation is left without a shutdown.
  if (auto* chronosphere = dynamic_cast<Chronosphere*>(client.get())) chronosphere->shutdown();
}

Tracer Chronosphere::tracer() const {
  return TelemetryProviders::tracerProvider()->tracer(kTelemetrySdkName, kTelemetrySdkVersion);
}

void Chronosphere::start() {
  // Needs the tracer provider to be registered already, which ChronosphereBuilder::build does
  // before it returns. The tracers go in before the watcher starts, so a session change it sets
  // off can be recorded.
  const Tracer t = tracer();
  parts_.sessionManager->setTracer(std::make_shared<SessionChangeTracer>(t));
  parts_.screenNameProvider->setTracer(std::make_shared<ScreenNameChangeTracer>(t));
  parts_.userProvider->setTracer(std::make_shared<UserChangeTracer>(t));
  // Automatic tracing of the platform's URL loading does not exist here;
  // the configuration's switch has nothing to install.
  parts_.applicationStateWatcher->start();
}

void Chronosphere::shutdown() {
  TelemetryProviders::tracerProvider()->shutdown();
  parts_.applicationStateWatcher->removeAllListeners();
}

void Chronosphere::recordCounter(const std::string& name, std::int64_t value) {
  // The instrument is looked up by name on each call. The value's type picks the long or double
  // form, and a plain int literal is ambiguous between the overloads, so callers write
  // std::int64_t{1} or 1.0.
  makeLongCounter(kUserMeter, name, *parts_.meterProvider).add(value);
}
void Chronosphere::recordCounter(const std::string& name, double value) {
  makeDoubleCounter(kUserMeter, name, *parts_.meterProvider).add(value);
}
void Chronosphere::recordUpDownCounter(const std::string& name, std::int64_t value) {
  makeLongUpDownCounter(kUserMeter, name, *parts_.meterProvider).add(value);
}
void Chronosphere::recordUpDownCounter(const std::string& name, double value) {
  makeDoubleUpDownCounter(kUserMeter, name, *parts_.meterProvider).add(value);
}
void Chronosphere::recordHistogram(const std::string& name, std::int64_t value) {
  makeLongHistogram(kUserMeter, name, *parts_.meterProvider).record(value);
}
void Chronosphere::recordHistogram(const std::string& name, double value) {
  makeDoubleHistogram(kUserMeter, name, *parts_.meterProvider).record(value);
}

// The builder gave this same provider to the screen name processor, which is how a name set here
// reaches spans.
void Chronosphere::setScreenName(const std::string& name) { parts_.screenNameProvider->setScreenName(name); }

void Chronosphere::setSharedAttributes(const SpanAttributes& attributes) {
  parts_.sharedAttributesProvider->setAttributes(attributes);
}
void Chronosphere::setSharedAttribute(const SpanAttributeValue& value, const std::string& key) {
  parts_.sharedAttributesProvider->setAttribute(value, key);
}
void Chronosphere::removeSharedAttributes(const std::vector<std::string>& keys) {
  parts_.sharedAttributesProvider->removeAttributes(keys);
}
void Chronosphere::removeSharedAttribute(const std::string& key) {
  parts_.sharedAttributesProvider->removeAttribute(key);
}

void Chronosphere::trace(const std::string& name, const SpanAttributes& attributes) {
  auto builder = tracer().spanBuilder(name);
  // The converted map is a temporary that lives for the whole loop, so its values can be moved
  // out.
  for (auto& [key, value] : attributeValues(attributes)) builder.setAttribute(key, std::move(value));
  builder.startSpan()->end();
}

void Chronosphere::traceError(const std::string& name, const Error& error, const SpanAttributes& attributes) {
  Attributes converted = attributeValues(attributes);
  auto span = tracer().spanBuilder(name).startSpan();
  // The attributes go on the exception record, not on the span, and the status carries the span's
  // name as its description. Both come before end(), when processors receive the span's data.
  span->recordException(error, std::move(converted));
  span->setStatus({SpanStatus::Code::error, name});
  span->end();
}

void Chronosphere::traceError(const std::string& name, const Error& error) { traceError(name, error, {}); }

void Chronosphere::clearUser() { parts_.userProvider->setUser(std::nullopt); }
void Chronosphere::setUser(const ChronosphereUser& user) { parts_.userProvider->setUser(user); }

}  // namespace zorb::telemetry
