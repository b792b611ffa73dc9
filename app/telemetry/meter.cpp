#include "app/telemetry/meter.h"

namespace zorb::telemetry {

Meter::Meter(std::string name, std::optional<std::string> version,
             std::shared_ptr<const std::vector<std::pair<InstrumentSelector, View>>> views, double startTime)
    : name_(std::move(name)), version_(std::move(version)), views_(std::move(views)), startTime_(startTime) {}

std::shared_ptr<const InstrumentStorage> Meter::instrument(const std::string& name, InstrumentType type,
                                                           InstrumentValueType valueType) {
  std::lock_guard lock(mutex_);
  auto& slot = instruments_[{name, type, valueType}];
  if (slot) return slot;
  slot = std::make_shared<InstrumentStorage>();
  slot->descriptor = {name, type, valueType, "", ""};
  // Every matching view gives a stream; with none, the default aggregation.
  for (const auto& [selector, view] : *views_) {
    if (selector.matches(name_, slot->descriptor)) {
      slot->streams.push_back(std::make_unique<MetricStream>(slot->descriptor, view, startTime_));
    }
  }
  if (slot->streams.empty()) slot->streams.push_back(std::make_unique<MetricStream>(slot->descriptor, View{}, startTime_));
  return slot;
}

Counter<std::int64_t> Meter::longCounter(const std::string& name) {
  return Counter<std::int64_t>(instrument(name, InstrumentType::counter, InstrumentValueType::integer));
}
Counter<double> Meter::doubleCounter(const std::string& name) {
  return Counter<double>(instrument(name, InstrumentType::counter, InstrumentValueType::floating));
}
UpDownCounter<std::int64_t> Meter::longUpDownCounter(const std::string& name) {
  return UpDownCounter<std::int64_t>(instrument(name, InstrumentType::upDownCounter, InstrumentValueType::integer));
}
UpDownCounter<double> Meter::doubleUpDownCounter(const std::string& name) {
  return UpDownCounter<double>(instrument(name, InstrumentType::upDownCounter, InstrumentValueType::floating));
}
Histogram<std::int64_t> Meter::longHistogram(const std::string& name) {
  return Histogram<std::int64_t>(instrument(name, InstrumentType::histogram, InstrumentValueType::integer));
}
Histogram<double> Meter::doubleHistogram(const std::string& name) {
  return Histogram<double>(instrument(name, InstrumentType::histogram, InstrumentValueType::floating));
}

void Meter::collectInto(std::vector<MetricData>& out, const Attributes& resource, double now) const {
  std::lock_guard lock(mutex_);
  for (const auto& [key, storage] : instruments_) {
    for (const auto& stream : storage->streams) {
      if (auto data = stream->collect(now)) {
        data->resource = resource;
        data->scopeName = name_;
        data->scopeVersion = version_;
        out.push_back(std::move(*data));
      }
    }
  }
}

}  // namespace zorb::telemetry
