// Instruments and what the metrics layer collects from them: one metric per
// instrument stream, with one cumulative point per attribute set (a sum, or
// an explicit-bucket histogram).
//
// Threading: plain values.
// Example:
//   for (const MetricData& m : provider->collect()) print(m.name, m.points.size());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/telemetry/attribute_value.h"

namespace zorb::telemetry {

enum class InstrumentType { counter, upDownCounter, histogram };
enum class InstrumentValueType { integer, floating };

struct InstrumentDescriptor {
  std::string name;
  InstrumentType type = InstrumentType::counter;
  InstrumentValueType valueType = InstrumentValueType::integer;
  std::string description;
  std::string unit;
};

// The default bucket bounds of explicit-bucket histograms.
const std::vector<double>& defaultHistogramBoundaries();

struct HistogramPoint {
  std::uint64_t count = 0;
  double sum = 0;
  double min = 0;  // meaningful when count > 0
  double max = 0;
  std::vector<double> boundaries;
  std::vector<std::uint64_t> bucketCounts;  // boundaries.size() + 1
  friend bool operator==(const HistogramPoint&, const HistogramPoint&) = default;
};

struct MetricPoint {
  double startTime = 0;  // seconds since 1970
  double endTime = 0;
  Attributes attributes;
  std::variant<std::int64_t, double, HistogramPoint> value;
};

enum class MetricDataType { longSum, doubleSum, histogram };

struct MetricData {
  Attributes resource;
  std::string scopeName;
  std::optional<std::string> scopeVersion;
  std::string name;
  std::string description;
  std::string unit;
  MetricDataType type = MetricDataType::longSum;
  bool isMonotonic = false;  // sums only
  std::vector<MetricPoint> points;  // cumulative
};

}  // namespace zorb::telemetry
