#include "app/telemetry/telemetry_providers.h"

#include <cstdlib>
#include <mutex>

#include "app/telemetry/system_log.h"

namespace zorb::telemetry {
namespace {
struct Slots {
  std::mutex mutex;
  std::shared_ptr<TracerProvider> tracer;
  std::shared_ptr<MeterProvider> meter;
};
Slots& slots() {
  static auto* s = new Slots;
  return *s;
}
}  // namespace

void TelemetryProviders::setTracerProvider(std::shared_ptr<TracerProvider> provider) {
  std::lock_guard lock(slots().mutex);
  slots().tracer = std::move(provider);
}

void TelemetryProviders::setMeterProvider(std::shared_ptr<MeterProvider> provider) {
  std::lock_guard lock(slots().mutex);
  slots().meter = std::move(provider);
}

std::shared_ptr<TracerProvider> TelemetryProviders::tracerProvider() {
  auto provider = registeredTracerProvider();
  if (!provider) {
    systemLog("Missing tracer provider");
    std::abort();
  }
  return provider;
}

std::shared_ptr<TracerProvider> TelemetryProviders::registeredTracerProvider() {
  std::lock_guard lock(slots().mutex);
  return slots().tracer;
}

std::shared_ptr<MeterProvider> TelemetryProviders::registeredMeterProvider() {
  std::lock_guard lock(slots().mutex);
  return slots().meter;
}

}  // namespace zorb::telemetry
