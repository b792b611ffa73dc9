// A named meter (its instrumentation scope) of a meter provider. Asking
// twice for an instrument of the same kind, value type and name gives the
// same instrument, so callers that ask anew at every recording still add to
// one metric.
//
// Threading: any thread.
// Ownership: shared; owns its instruments.
// Example:
//   auto meter = provider->meter("meter.user");
//   meter->longCounter("chat_message_sent").add(1);
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/telemetry/instruments.h"

namespace zorb::telemetry {

class Meter {
 public:
  // The views in registration order and the time cumulative streams start.
  Meter(std::string name, std::optional<std::string> version,
        std::shared_ptr<const std::vector<std::pair<InstrumentSelector, View>>> views, double startTime);

  Counter<std::int64_t> longCounter(const std::string& name);
  Counter<double> doubleCounter(const std::string& name);
  UpDownCounter<std::int64_t> longUpDownCounter(const std::string& name);
  UpDownCounter<double> doubleUpDownCounter(const std::string& name);
  Histogram<std::int64_t> longHistogram(const std::string& name);
  Histogram<double> doubleHistogram(const std::string& name);

  const std::string& name() const { return name_; }
  // One metric per stream that has points, with this meter's scope.
  void collectInto(std::vector<MetricData>& out, const Attributes& resource, double now) const;

 private:
  std::shared_ptr<const InstrumentStorage> instrument(const std::string& name, InstrumentType type,
                                                      InstrumentValueType valueType);

  std::string name_;
  std::optional<std::string> version_;
  std::shared_ptr<const std::vector<std::pair<InstrumentSelector, View>>> views_;
  double startTime_;
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, InstrumentType, InstrumentValueType>, std::shared_ptr<InstrumentStorage>>
      instruments_;
};

}  // namespace zorb::telemetry
