/*
 * Adds up one instrument's measurements for one view and turns the totals into a metric on
 * request. record() filters the attributes through the view, then adds to the accumulator kept
 * under the resulting set. collect() copies the accumulators without resetting them, so each
 * snapshot covers everything since the start time. One lock guards the accumulators on both paths.
 */
#include "app/telemetry/metric_stream.h"

#include <algorithm>

namespace zorb::telemetry {

MetricStream::MetricStream(InstrumentDescriptor instrument, View view, double startTime)
    : instrument_(std::move(instrument)), view_(std::move(view)), startTime_(startTime) {}

void MetricStream::record(std::variant<std::int64_t, double> value, const Attributes& attributes) {
  if (drops()) return;
  const double asDouble = std::visit([](auto v) { return static_cast<double>(v); }, value);
  // A counter only grows: negative values are not measurements of it.
  if (instrument_.type == InstrumentType::counter && asDouble < 0) return;
  // Sets that become equal after processing share one accumulator, so their values add up.
  Attributes key = view_.attributeProcessor ? view_.attributeProcessor->process(attributes) : attributes;
  std::lock_guard lock(mutex_);
  Accumulator& a = points_[std::move(key)];
  if (instrument_.type == InstrumentType::histogram) {
    HistogramPoint& h = a.histogram;
    // Empty bounds mark a new accumulator; sums never pay for the buckets.
    if (h.boundaries.empty()) {
      h.boundaries = defaultHistogramBoundaries();
      h.bucketCounts.assign(h.boundaries.size() + 1, 0);
    }
    // The first value replaces the initial zero, which would otherwise stay as the minimum of 5
    // and 7.
    h.min = h.count == 0 ? asDouble : std::min(h.min, asDouble);
    h.max = h.count == 0 ? asDouble : std::max(h.max, asDouble);
    ++h.count;
    h.sum += asDouble;
    // Bucket i holds (bound[i-1], bound[i]]; the last one everything above.
    const auto bucket = std::lower_bound(h.boundaries.begin(), h.boundaries.end(), asDouble) - h.boundaries.begin();
    // With bounds 0, 5 and 10, the value 5 goes to bucket 1 and 12 to bucket 3, the extra last
    // one.
    ++h.bucketCounts[static_cast<std::size_t>(bucket)];
  } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
    a.longSum += *i;
  } else {
    a.doubleSum += std::get<double>(value);
  }
}

std::optional<MetricData> MetricStream::collect(double now) const {
  if (drops()) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (points_.empty()) return std::nullopt;
  MetricData data;
  data.name = instrument_.name;
  data.description = instrument_.description;
  data.unit = instrument_.unit;
  if (instrument_.type == InstrumentType::histogram) {
    data.type = MetricDataType::histogram;
  } else {
    data.type = instrument_.valueType == InstrumentValueType::integer ? MetricDataType::longSum
                                                                      : MetricDataType::doubleSum;
    data.isMonotonic = instrument_.type == InstrumentType::counter;
  }
  for (const auto& [attributes, a] : points_) {
    // The integer zero only fills the variant until the metric's type picks the real value.
    MetricPoint point{startTime_, now, attributes, std::int64_t{0}};
    if (data.type == MetricDataType::histogram) point.value = a.histogram;
    else if (data.type == MetricDataType::longSum) point.value = a.longSum;
    else point.value = a.doubleSum;
    data.points.push_back(std::move(point));
  }
  return data;
}

}  // namespace zorb::telemetry
