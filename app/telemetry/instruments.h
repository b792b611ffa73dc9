// The instruments a meter hands out: counters (only grow), up-down counters
// and histograms, of integers or doubles. Each handle feeds every stream its
// instrument has (one per matching view).
//
// Threading: any thread.
// Ownership: handles share their instrument's streams; copying is cheap.
// Example:
//   meter->longCounter("chat_message_sent").add(1);
//   meter->doubleHistogram("first_token_ms").record(812.5);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/telemetry/metric_stream.h"

namespace zorb::telemetry {

struct InstrumentStorage {
  InstrumentDescriptor descriptor;
  std::vector<std::unique_ptr<MetricStream>> streams;

  void record(std::variant<std::int64_t, double> value, const Attributes& attributes) const {
    for (const auto& stream : streams) stream->record(value, attributes);
  }
};

template <class T>
class Counter {
 public:
  explicit Counter(std::shared_ptr<const InstrumentStorage> storage) : storage_(std::move(storage)) {}
  // Negative values are ignored.
  void add(T value, const Attributes& attributes = {}) const { storage_->record(value, attributes); }

 private:
  std::shared_ptr<const InstrumentStorage> storage_;
};

template <class T>
class UpDownCounter {
 public:
  explicit UpDownCounter(std::shared_ptr<const InstrumentStorage> storage) : storage_(std::move(storage)) {}
  void add(T value, const Attributes& attributes = {}) const { storage_->record(value, attributes); }

 private:
  std::shared_ptr<const InstrumentStorage> storage_;
};

template <class T>
class Histogram {
 public:
  explicit Histogram(std::shared_ptr<const InstrumentStorage> storage) : storage_(std::move(storage)) {}
  void record(T value, const Attributes& attributes = {}) const { storage_->record(value, attributes); }

 private:
  std::shared_ptr<const InstrumentStorage> storage_;
};

}  // namespace zorb::telemetry
