// The measurements of one instrument as one view keeps them: nothing for a
// dropping view, else one cumulative sum or histogram per attribute set
// (after the view's attribute processor). An instrument with several
// matching views feeds one stream per view.
//
// Threading: `record` and `collect` from any thread (one lock per stream).
// Example:
//   MetricStream stream(descriptor, view, startTime);
//   stream.record(std::int64_t{1}, {});
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "app/telemetry/view.h"

namespace zorb::telemetry {

class MetricStream {
 public:
  MetricStream(InstrumentDescriptor instrument, View view, double startTime);

  void record(std::variant<std::int64_t, double> value, const Attributes& attributes);
  bool drops() const { return view_.aggregation == Aggregation::drop; }
  // None when nothing was recorded or the view drops.
  std::optional<MetricData> collect(double now) const;

 private:
  struct Accumulator {
    std::int64_t longSum = 0;
    double doubleSum = 0;
    HistogramPoint histogram;
  };

  InstrumentDescriptor instrument_;
  View view_;
  double startTime_;
  mutable std::mutex mutex_;
  std::map<Attributes, Accumulator> points_;
};

}  // namespace zorb::telemetry
