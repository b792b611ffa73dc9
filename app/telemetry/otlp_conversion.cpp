/*
 * Builds OTLP protobuf requests from spans and metrics. Both request functions walk their input
 * once, find or add the resource group and then the scope group inside it, and append the
 * converted item there. Attributes of resources, spans, events, links and points all pass through
 * otlpAnyValue(), which calls itself for nested values. No state outlives a call, and the input is
 * only read.
 */
#include "app/telemetry/otlp_conversion.h"

#include <cmath>
#include <limits>

#include "app/telemetry/span_context.h"
#include "opentelemetry.proto.collector.metrics.v1/metrics_export.pb.h"
#include "opentelemetry.proto.collector.trace.v1/trace_export.pb.h"
#include "opentelemetry.proto.common.v1/common.pb.h"

namespace zorb::telemetry {
namespace {

namespace common = opentelemetry::proto::common::v1;
namespace trace = opentelemetry::proto::trace::v1;
namespace metrics = opentelemetry::proto::metrics::v1;

// Fills from the last byte backwards, taking the lowest eight bits each round, so the result does
// not depend on the machine's byte order. The value 1 gives seven zero bytes and then 0x01; zero
// still gives eight bytes.
std::string bigEndian(std::uint64_t v) {
  std::string out(8, '\0');
  for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
  return out;
}

void addAttributes(const Attributes& attributes, google::protobuf::RepeatedPtrField<common::KeyValue>* out) {
  for (const auto& [key, value] : attributes) {
    auto* kv = out->Add();
    kv->set_key(key);
    *kv->mutable_value() = otlpAnyValue(value);
  }
}

// The array is created before the loop, so an empty list is sent as an empty array and not as a
// value with no kind set.
template <class T, class F>
void fillArray(const std::vector<T>& items, common::AnyValue& out, F set) {
  auto* array = out.mutable_array_value();
  for (const auto& item : items) set(*array->add_values(), item);
}

// Index of the group with this key, added at the end when new.
template <class Key>
std::size_t groupIndex(std::vector<Key>& keys, const Key& key) {
  // A linear search needs only equality of the keys and keeps them in order of first appearance.
  // The cost grows with the number of distinct groups, not with their items.
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return i;
  }
  keys.push_back(key);
  return keys.size() - 1;
}

// A missing version and an empty one compare as different, so they form separate scope groups.
struct ScopeKey {
  std::string name;
  std::optional<std::string> version;
  friend bool operator==(const ScopeKey&, const ScopeKey&) = default;
};

void setScope(const ScopeKey& key, common::InstrumentationScope& scope) {
  scope.set_name(key.name);
  if (key.version) scope.set_version(*key.version);
}

// Indexed by the numeric value of the span's kind with no range check, so the entries must follow
// the order of that enum, and a kind added there needs an entry here.
constexpr trace::Span::SpanKind kWireKinds[] = {trace::Span::SPAN_KIND_INTERNAL, trace::Span::SPAN_KIND_SERVER,
                                            trace::Span::SPAN_KIND_CLIENT, trace::Span::SPAN_KIND_PRODUCER,
                                            trace::Span::SPAN_KIND_CONSUMER};

void fillSpan(const SpanData& s, trace::Span& out) {
  // The high half comes first, making one 16-byte id; span ids are 8 bytes.
  out.set_trace_id(bigEndian(s.traceIdHi) + bigEndian(s.traceIdLo));
  out.set_span_id(bigEndian(s.spanId));
  out.set_trace_state(traceStateText(s.traceState));
  // A root span leaves the field unset, where writing a zero id would name a parent.
  if (s.parentSpanId) out.set_parent_span_id(bigEndian(*s.parentSpanId));
  out.set_flags(s.traceFlags);
  out.set_name(s.name);
  out.set_kind(kWireKinds[static_cast<std::size_t>(s.kind)]);
  out.set_start_time_unix_nano(nanosecondsFromSeconds(s.startTime));
  out.set_end_time_unix_nano(nanosecondsFromSeconds(s.endTime));
  addAttributes(s.attributes, out.mutable_attributes());
  // The total counts attributes that were not kept: 10 in total with 8 kept reports 2. The clamp
  // to zero matters because a negative difference would wrap to a huge unsigned count.
  out.set_dropped_attributes_count(static_cast<std::uint32_t>(
      std::max<std::int64_t>(0, s.totalAttributeCount - static_cast<std::int64_t>(s.attributes.size()))));
  for (const auto& e : s.events) {
    auto* event = out.add_events();
    event->set_time_unix_nano(nanosecondsFromSeconds(e.timestamp));
    event->set_name(e.name);
    addAttributes(e.attributes, event->mutable_attributes());
  }
  for (const auto& l : s.links) {
    auto* link = out.add_links();
    link->set_trace_id(bigEndian(l.traceIdHi) + bigEndian(l.traceIdLo));
    link->set_span_id(bigEndian(l.spanId));
    link->set_flags(l.traceFlags);
    addAttributes(l.attributes, link->mutable_attributes());
  }
  // An unset status creates no status message at all, and a description is sent for errors only.
  switch (s.status.code) {
    case SpanStatus::Code::unset: break;
    case SpanStatus::Code::ok: out.mutable_status()->set_code(trace::Status::STATUS_CODE_OK); break;
    case SpanStatus::Code::error:
      out.mutable_status()->set_code(trace::Status::STATUS_CODE_ERROR);
      out.mutable_status()->set_message(s.status.description);
      break;
  }
}

// Histogram and sum points are different generated types without a common base for these fields,
// so the times go out through pointers and the caller hands them to its own setters.
void fillPoint(const MetricPoint& p, google::protobuf::RepeatedPtrField<common::KeyValue>* attributes,
               google::protobuf::uint64* start, google::protobuf::uint64* time) {
  addAttributes(p.attributes, attributes);
  *start = nanosecondsFromSeconds(p.startTime);
  *time = nanosecondsFromSeconds(p.endTime);
}

// The metric's type must agree with what its points hold: std::get throws when a histogram metric
// carries a plain number, or a sum carries a histogram.
void fillMetric(const MetricData& m, metrics::Metric& out) {
  out.set_name(m.name);
  out.set_description(m.description);
  out.set_unit(m.unit);
  if (m.type == MetricDataType::histogram) {
    auto* histogram = out.mutable_histogram();
    histogram->set_aggregation_temporality(metrics::AGGREGATION_TEMPORALITY_CUMULATIVE);
    for (const auto& p : m.points) {
      auto* point = histogram->add_data_points();
      google::protobuf::uint64 start = 0, time = 0;
      fillPoint(p, point->mutable_attributes(), &start, &time);
      point->set_start_time_unix_nano(start);
      point->set_time_unix_nano(time);
      const auto& h = std::get<HistogramPoint>(p.value);
      point->set_count(h.count);
      point->set_sum(h.sum);
      // Without measurements the extremes are left unset, since their zeros would read as real
      // values.
      if (h.count > 0) point->set_min(h.min), point->set_max(h.max);
      // There is one more count than there are bounds, the last being for values above the highest
      // bound.
      for (auto c : h.bucketCounts) point->add_bucket_counts(c);
      for (auto b : h.boundaries) point->add_explicit_bounds(b);
    }
    return;
  }
  auto* sum = out.mutable_sum();
  sum->set_aggregation_temporality(metrics::AGGREGATION_TEMPORALITY_CUMULATIVE);
  sum->set_is_monotonic(m.isMonotonic);
  for (const auto& p : m.points) {
    auto* point = sum->add_data_points();
    google::protobuf::uint64 start = 0, time = 0;
    fillPoint(p, point->mutable_attributes(), &start, &time);
    point->set_start_time_unix_nano(start);
    point->set_time_unix_nano(time);
    // The alternative held by the point, not the metric's type, decides between integer and
    // double, so 64-bit integers keep their full precision.
    if (const auto* i = std::get_if<std::int64_t>(&p.value)) point->set_as_int(*i);
    else point->set_as_double(std::get<double>(p.value));
  }
}

}  // namespace

std::uint64_t nanosecondsFromSeconds(double seconds) {
  // At present-day dates a double counting nanoseconds moves in steps of 256, so the lowest digits
  // are not exact. Small values are: 1.5 gives 1500000000.
  const double ns = std::round(seconds * 1e9);
  // The negated comparison also catches NaN, which fails every ordering test. The upper limit is 2
  // to the 64th, the first value that does not fit; casting it or anything above would be
  // undefined.
  if (!(ns >= 0) || ns >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(ns);
}

common::AnyValue otlpAnyValue(const AttributeValue& v) {
  common::AnyValue out;
  struct Visitor {
    common::AnyValue& out;
    void operator()(const std::string& s) const { out.set_string_value(s); }
    void operator()(bool b) const { out.set_bool_value(b); }
    void operator()(std::int64_t i) const { out.set_int_value(i); }
    void operator()(double d) const { out.set_double_value(d); }
    void operator()(const std::vector<std::string>& a) const {
      fillArray(a, out, [](common::AnyValue& e, const std::string& s) { e.set_string_value(s); });
    }
    void operator()(const std::vector<bool>& a) const {
      auto* array = out.mutable_array_value();
      for (bool b : a) array->add_values()->set_bool_value(b);
    }
    void operator()(const std::vector<std::int64_t>& a) const {
      fillArray(a, out, [](common::AnyValue& e, std::int64_t i) { e.set_int_value(i); });
    }
    void operator()(const std::vector<double>& a) const {
      fillArray(a, out, [](common::AnyValue& e, double d) { e.set_double_value(d); });
    }
    void operator()(const AttributeValue::Array& a) const {
      // Each element is converted by a full recursive call, so arrays and sets may nest, with call
      // depth following the nesting.
      fillArray(a, out, [](common::AnyValue& e, const AttributeValue& x) { e = otlpAnyValue(x); });
    }
    void operator()(const AttributeValue::Set& s) const {
      // Created before the loop, so an empty set still arrives as an empty list.
      auto* list = out.mutable_kvlist_value();
      for (const auto& [k, x] : s) {
        auto* kv = list->add_values();
        kv->set_key(k);
        *kv->mutable_value() = otlpAnyValue(x);
      }
    }
  };
  std::visit(Visitor{out}, v.value);
  return out;
}

opentelemetry::proto::collector::trace::v1::ExportTraceServiceRequest otlpTraceRequest(
    const std::vector<SpanData>& spans) {
  opentelemetry::proto::collector::trace::v1::ExportTraceServiceRequest request;
  std::vector<Attributes> resources;
  // Runs parallel to the resources: scopes[r] lists the scope keys in resource group r, so the
  // same scope under two resources gets two groups.
  std::vector<std::vector<ScopeKey>> scopes;
  for (const auto& span : spans) {
    const std::size_t r = groupIndex(resources, span.resource);
    // The index equals the current group count only when the key was just added. For resources A,
    // B, A the indexes are 0, 1, 0, and the third finds two groups and adds none. Keys and groups
    // must therefore grow together.
    if (r == static_cast<std::size_t>(request.resource_spans_size())) {
      addAttributes(span.resource, request.add_resource_spans()->mutable_resource()->mutable_attributes());
      scopes.emplace_back();
    }
    auto* resourceSpans = request.mutable_resource_spans(static_cast<int>(r));
    const ScopeKey key{span.scopeName, span.scopeVersion};
    const std::size_t s = groupIndex(scopes[r], key);
    if (s == static_cast<std::size_t>(resourceSpans->scope_spans_size())) {
      setScope(key, *resourceSpans->add_scope_spans()->mutable_scope());
    }
    fillSpan(span, *resourceSpans->mutable_scope_spans(static_cast<int>(s))->add_spans());
  }
  return request;
}

opentelemetry::proto::collector::metrics::v1::ExportMetricsServiceRequest otlpMetricsRequest(
    const std::vector<MetricData>& metricList) {
  opentelemetry::proto::collector::metrics::v1::ExportMetricsServiceRequest request;
  std::vector<Attributes> resources;
  std::vector<std::vector<ScopeKey>> scopes;
  for (const auto& metric : metricList) {
    const std::size_t r = groupIndex(resources, metric.resource);
    // Same rule as for spans: an index equal to the group count means a new resource, which needs
    // its message and its scope list before either is used below.
    if (r == static_cast<std::size_t>(request.resource_metrics_size())) {
      addAttributes(metric.resource, request.add_resource_metrics()->mutable_resource()->mutable_attributes());
      scopes.emplace_back();
    }
    auto* resourceMetrics = request.mutable_resource_metrics(static_cast<int>(r));
    const ScopeKey key{metric.scopeName, metric.scopeVersion};
    const std::size_t s = groupIndex(scopes[r], key);
    if (s == static_cast<std::size_t>(resourceMetrics->scope_metrics_size())) {
      setScope(key, *resourceMetrics->add_scope_metrics()->mutable_scope());
    }
    // Metrics are appended without merging, so two with the same name in one scope stay separate
    // entries.
    fillMetric(metric, *resourceMetrics->mutable_scope_metrics(static_cast<int>(s))->add_metrics());
  }
  return request;
}

}  // namespace zorb::telemetry
