// Turns ended spans and collected metrics into the OTLP export requests:
// spans and metrics grouped by resource, then by instrumentation scope, in
// the order they first appear. Times become nanoseconds since 1970 (rounded
// to the nearest; a negative or unrepresentable time becomes the largest
// unsigned 64-bit value); ids become big-endian bytes.
//
// Threading: pure functions.
// Example:
//   auto request = otlpTraceRequest(spans);
//   client.export_(request, headers, done);
#pragma once

#include <cstdint>
#include <vector>

#include "app/telemetry/metric_data.h"
#include "app/telemetry/span_data.h"

namespace opentelemetry::proto::common::v1 {
class AnyValue;
}  // namespace opentelemetry::proto::common::v1
namespace opentelemetry::proto::collector::trace::v1 {
class ExportTraceServiceRequest;
}  // namespace opentelemetry::proto::collector::trace::v1
namespace opentelemetry::proto::collector::metrics::v1 {
class ExportMetricsServiceRequest;
}  // namespace opentelemetry::proto::collector::metrics::v1

namespace zorb::telemetry {

std::uint64_t nanosecondsFromSeconds(double seconds);

opentelemetry::proto::common::v1::AnyValue otlpAnyValue(const AttributeValue& value);
opentelemetry::proto::collector::trace::v1::ExportTraceServiceRequest otlpTraceRequest(
    const std::vector<SpanData>& spans);
opentelemetry::proto::collector::metrics::v1::ExportMetricsServiceRequest otlpMetricsRequest(
    const std::vector<MetricData>& metrics);

}  // namespace zorb::telemetry
