// The process-wide tracer and meter providers, registered by the telemetry
// set-up. Reading the tracer provider when none is registered is a broken
// invariant: the program stops with "Missing tracer provider".
//
// Threading: any thread.
// Example:
//   TelemetryProviders::setTracerProvider(provider);
//   Tracer t = TelemetryProviders::tracerProvider()->tracer("chronosphere-cpp", "1.0.0");
#pragma once

#include <memory>

#include "app/telemetry/meter_provider.h"
#include "app/telemetry/tracer_provider.h"

namespace zorb::telemetry {

class TelemetryProviders {
 public:
  static void setTracerProvider(std::shared_ptr<TracerProvider> provider);
  static void setMeterProvider(std::shared_ptr<MeterProvider> provider);
  // The registered tracer provider; stops the program when there is none.
  static std::shared_ptr<TracerProvider> tracerProvider();
  static std::shared_ptr<TracerProvider> registeredTracerProvider();
  static std::shared_ptr<MeterProvider> registeredMeterProvider();
};

}  // namespace zorb::telemetry
