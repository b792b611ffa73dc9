#include "app/telemetry/instrument_factories.h"

namespace zorb::telemetry {

Counter<std::int64_t> makeLongCounter(const std::string& meter, const std::string& name, MeterProvider& provider) {
  return provider.meter(meter)->longCounter(name);
}
Counter<double> makeDoubleCounter(const std::string& meter, const std::string& name, MeterProvider& provider) {
  return provider.meter(meter)->doubleCounter(name);
}
UpDownCounter<std::int64_t> makeLongUpDownCounter(const std::string& meter, const std::string& name,
                                                  MeterProvider& provider) {
  return provider.meter(meter)->longUpDownCounter(name);
}
UpDownCounter<double> makeDoubleUpDownCounter(const std::string& meter, const std::string& name,
                                              MeterProvider& provider) {
  return provider.meter(meter)->doubleUpDownCounter(name);
}
Histogram<std::int64_t> makeLongHistogram(const std::string& meter, const std::string& name, MeterProvider& provider) {
  return provider.meter(meter)->longHistogram(name);
}
Histogram<double> makeDoubleHistogram(const std::string& meter, const std::string& name, MeterProvider& provider) {
  return provider.meter(meter)->doubleHistogram(name);
}

}  // namespace zorb::telemetry
