// One instrument of a kind, by meter name and instrument name, on a meter
// provider. Instruments of the same kind and name on one meter are one
// instrument, so a caller may ask anew at every recording.
//
// Threading: any thread.
// Example:
//   makeLongCounter("meter.internal", "chronosphere.sdk.mobile.spans.create.count", provider).add(1);
#pragma once

#include <cstdint>
#include <string>

#include "app/telemetry/meter_provider.h"

namespace zorb::telemetry {

Counter<std::int64_t> makeLongCounter(const std::string& meter, const std::string& name, MeterProvider& provider);
Counter<double> makeDoubleCounter(const std::string& meter, const std::string& name, MeterProvider& provider);
UpDownCounter<std::int64_t> makeLongUpDownCounter(const std::string& meter, const std::string& name,
                                                  MeterProvider& provider);
UpDownCounter<double> makeDoubleUpDownCounter(const std::string& meter, const std::string& name,
                                              MeterProvider& provider);
Histogram<std::int64_t> makeLongHistogram(const std::string& meter, const std::string& name, MeterProvider& provider);
Histogram<double> makeDoubleHistogram(const std::string& meter, const std::string& name, MeterProvider& provider);

}  // namespace zorb::telemetry
