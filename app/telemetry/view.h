// Views: which instruments a stream of measurements is kept for, and how.
// A selector with no criteria matches every instrument; the instrument-name
// pattern is a regular expression that must match the whole name. A view
// drops its measurements, or aggregates them (sums for counters,
// explicit-bucket histograms for histograms) after passing their attributes
// through its attribute processor.
//
// Threading: immutable once registered; any thread.
// Example:
//   provider.registerView({.meterName = "meter.user"}, View{Aggregation::defaultAggregation, processor});
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/metric_data.h"

namespace zorb::telemetry {

// Rewrites the attributes of each measurement of a view.
class AttributeProcessor {
 public:
  virtual ~AttributeProcessor() = default;
  virtual Attributes process(Attributes attributes) const = 0;
};

struct InstrumentSelector {
  std::optional<std::string> meterName;
  std::optional<std::string> instrumentNamePattern;
  std::optional<InstrumentType> instrumentType;

  bool matches(const std::string& meter, const InstrumentDescriptor& instrument) const;
};

enum class Aggregation { defaultAggregation, drop };

struct View {
  Aggregation aggregation = Aggregation::defaultAggregation;
  std::shared_ptr<const AttributeProcessor> attributeProcessor;
};

}  // namespace zorb::telemetry
