/*
 * Tests the tracing and metrics core from recording to export: sampling, span lifetime, batched
 * delivery, metric views and aggregation, periodic export, and the conversion of spans to OTLP
 * messages. Ended spans pass from the tracer provider through a processor to a recording exporter,
 * while measurements pass through the views into cumulative points that a reader exports. The
 * batch processor and the reader work on a main loop over a virtual clock, so a test moves time
 * forward and then looks at what the recorder received.
 */
#include <gtest/gtest.h>

#include "app/telemetry/batch_span_processor.h"
#include "app/telemetry/meter_provider.h"
#include "app/telemetry/otlp_conversion.h"
#include "app/telemetry/simple_span_processor.h"
#include "app/telemetry/system_information_processor.h"
#include "app/telemetry/tracer_provider.h"
#include "opentelemetry.proto.collector.metrics.v1/metrics_export.pb.h"
#include "opentelemetry.proto.collector.trace.v1/trace_export.pb.h"
#include "platform/runtime/main_loop.h"
#include "recording_span_exporter.h"

namespace zorb::telemetry {
namespace {

using namespace std::chrono_literals;
using testing::RecordingMetricExporter;
using testing::RecordingSpanExporter;

TEST(Sampler, ParentBasedFollowsTheParentAndAsksTheRootOnlyForRootSpans) {
  const ParentBasedSampler on(std::make_shared<AlwaysOnSampler>());
  const ParentBasedSampler off(std::make_shared<AlwaysOffSampler>());
  const TraceId trace{1, 2};
  auto parent = [&](bool remote, bool sampled) {
    return std::optional<SpanContext>(SpanContext{trace, 7, sampled ? kSampledFlag : std::uint8_t{0}, {}, remote});
  };
  // The two expected columns differ in the first row alone. Without a parent the root sampler
  // decides; with one, the parent's sampled flag does, whether the parent is local or remote.
  static const struct { bool hasParent, remote, sampled; SamplingDecision withOnRoot, withOffRoot; } cases[] = {
      {false, false, false, SamplingDecision::recordAndSample, SamplingDecision::drop},
      {true, false, true, SamplingDecision::recordAndSample, SamplingDecision::recordAndSample},
      {true, false, false, SamplingDecision::drop, SamplingDecision::drop},
      {true, true, true, SamplingDecision::recordAndSample, SamplingDecision::recordAndSample},
      {true, true, false, SamplingDecision::drop, SamplingDecision::drop},
  };
  for (const auto& c : cases) {
    const auto p = c.hasParent ? parent(c.remote, c.sampled) : std::nullopt;
    EXPECT_EQ(on.shouldSample(p, trace, "s"), c.withOnRoot) << c.hasParent << c.remote << c.sampled;
    EXPECT_EQ(off.shouldSample(p, trace, "s"), c.withOffRoot) << c.hasParent << c.remote << c.sampled;
  }
}

class TracingTest : public ::testing::Test {
 protected:
  // A null sampler is accepted and must sample root spans, which the batch processor tests rely
  // on.
  std::shared_ptr<TracerProvider> provider(std::shared_ptr<Sampler> sampler,
                                           std::vector<std::shared_ptr<SpanProcessor>> processors) {
    return std::make_shared<TracerProvider>(
        TracerProvider::Options{dates_, std::move(sampler), std::move(processors), {{"service.name", "test"}}});
  }
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<WallClockDateProvider> dates_ = std::make_shared<WallClockDateProvider>(clock_);
  std::shared_ptr<RecordingSpanExporter> exporter_ = std::make_shared<RecordingSpanExporter>();
};

TEST_F(TracingTest, ChildSpansShareTheTraceAndUnsampledSpansAreNeverExported) {
  auto p = provider(std::make_shared<ParentBasedSampler>(std::make_shared<AlwaysOnSampler>()),
                    {std::make_shared<SimpleSpanProcessor>(exporter_)});
  const Tracer tracer = p->tracer("scope", "1.0.0");
  auto root = tracer.spanBuilder("root").startSpan();
  clock_.advance(250ms);
  auto child = tracer.spanBuilder("child").setParent(root->context()).setSpanKind(SpanKind::client).startSpan();
  child->addEvent("tick", {{"n", 1}});
  // The child ends first and is exported at that moment, so spans[0] below is the child and
  // spans[1] the root.
  child->end();
  root->end();
  child->setAttribute("late", true);  // after the end: ignored

  // The zero flags mark this parent as unsampled, so the sampler drops the new span even though
  // its root sampler is always on.
  SpanContext unsampledParent{{9, 9}, 3, 0, {}, true};
  auto dropped = tracer.spanBuilder("dropped").setParent(unsampledParent).startSpan();
  EXPECT_FALSE(dropped->isRecording());
  dropped->end();

  const auto spans = exporter_->spans();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].name, "child");
  EXPECT_EQ(spans[0].traceIdHi, root->context().traceId.hi);
  EXPECT_EQ(spans[0].parentSpanId, root->context().spanId);
  EXPECT_EQ(spans[0].kind, SpanKind::client);
  EXPECT_EQ(spans[0].events.size(), 1u);
  EXPECT_FALSE(spans[0].attributes.contains("late"));
  EXPECT_EQ(spans[0].scopeName, "scope");
  EXPECT_EQ(spans[0].resource.at("service.name"), AttributeValue("test"));
  EXPECT_FALSE(spans[1].parentSpanId.has_value());
  // Times are seconds held in doubles, so their difference can be off by a tiny amount and is
  // compared with a tolerance.
  EXPECT_NEAR(spans[1].endTime - spans[1].startTime, 0.25, 1e-6);
  EXPECT_NE(spans[1].spanId, 0u);
}

TEST_F(TracingTest, BatchProcessorExportsEveryIntervalAndAtOnceWhenABatchIsFull) {
  // Options are given by position. As the checks in these two tests show, 5 is the export interval
  // in seconds, 2048 the queue limit and 512 the batch size.
  auto batch = std::make_shared<BatchSpanProcessor>(exporter_, loop_, BatchSpanProcessor::Options{5, 10, 2048, 512});
  auto p = provider(nullptr, {batch});
  const Tracer tracer = p->tracer("scope");
  for (int i = 0; i < 10; ++i) tracer.spanBuilder("s").startSpan()->end();
  // Ten spans are far below a batch of 512, so the timer alone sends them, and not before the full
  // interval: 4900 ms + 100 ms = 5 s.
  loop_.advance(4900ms);
  EXPECT_TRUE(exporter_->batches.empty());
  loop_.advance(100ms);
  ASSERT_EQ(exporter_->batches.size(), 1u);
  EXPECT_EQ(exporter_->batches[0].size(), 10u);

  // The 512th span fills a batch, which triggers sending ahead of the timer. The whole queue goes,
  // not just the full batch: 600 = 512 + 88. Nothing is left for the next interval.
  for (int i = 0; i < 600; ++i) tracer.spanBuilder("s").startSpan()->end();
  loop_.runUntilIdle();  // a full batch sends the queue at once, in batches
  ASSERT_EQ(exporter_->batches.size(), 3u);
  EXPECT_EQ(exporter_->batches[1].size(), 512u);
  EXPECT_EQ(exporter_->batches[2].size(), 88u);
  loop_.advance(5s);
  EXPECT_EQ(exporter_->batches.size(), 3u);
}

TEST_F(TracingTest, BatchProcessorDropsPastItsQueueAndFlushesOnShutdown) {
  auto batch = std::make_shared<BatchSpanProcessor>(exporter_, loop_, BatchSpanProcessor::Options{5, 10, 4, 3});
  auto p = provider(nullptr, {batch});
  // The loop does not run between these spans, so filling a batch of 3 frees no room: 4 spans stay
  // queued, and the other 2 of the 6 are dropped and counted.
  for (int i = 0; i < 6; ++i) p->tracer("scope").spanBuilder("s").startSpan()->end();
  EXPECT_EQ(batch->droppedCount(), 2);  // the queue held 4 before the worker ran
  // Shutdown must export the 4 queued spans as well as shut the exporter down. A span ended
  // afterwards goes nowhere, even once two more intervals have passed.
  p->shutdown();
  EXPECT_TRUE(exporter_->shutDown);
  EXPECT_EQ(exporter_->spans().size(), 4u);
  p->tracer("scope").spanBuilder("after").startSpan()->end();
  loop_.advance(10s);
  EXPECT_EQ(exporter_->spans().size(), 4u);
}

class MetricsTest : public ::testing::Test {
 protected:
  std::shared_ptr<MeterProvider> build(bool internal) {
    auto processor = std::make_shared<SystemInformationProcessor>(std::make_shared<SystemInformationProvider>("Linux"));
    // The empty selector matches every instrument, so whatever no narrower view names is dropped.
    // It overlaps with both meter views, and those must prevail over it for their metrics to
    // appear, so take care with the order when adding a view.
    return MeterProviderBuilder()
        .setClock(dates_)
        .setResource({{"service.name", "test"}})
        .registerView({}, View{Aggregation::drop, nullptr})
        .registerView({"meter.user", std::nullopt, std::nullopt}, View{Aggregation::defaultAggregation, processor})
        .registerView({"meter.internal", ".*", std::nullopt},
                      internal ? View{Aggregation::defaultAggregation, processor} : View{Aggregation::drop, nullptr})
        .registerMetricReader(reader_)
        .build();
  }
  // Returns null when the metric is absent, otherwise a pointer into the given vector, which must
  // outlive it. Of two metrics with one name it finds the first.
  const MetricData* find(const std::vector<MetricData>& metrics, const std::string& name) {
    for (const auto& m : metrics) {
      if (m.name == name) return &m;
    }
    return nullptr;
  }
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  std::shared_ptr<WallClockDateProvider> dates_ = std::make_shared<WallClockDateProvider>(clock_);
  std::shared_ptr<RecordingMetricExporter> exporter_ = std::make_shared<RecordingMetricExporter>();
  std::shared_ptr<PeriodicMetricReader> reader_ = std::make_shared<PeriodicMetricReader>(exporter_, loop_, 5.0);
};

TEST_F(MetricsTest, ViewsKeepTheUserMeterAndTheInternalOneOnlyWhenAskedWithThePlatform) {
  for (const bool internal : {false, true}) {
    auto provider = build(internal);
    // Both adds share meter, name and attributes, so they land in one point: 2 + 3 = 5. The
    // processor replaces the caller's platform value but leaves k alone.
    provider->meter("meter.user")->longCounter("sent").add(2, {{"platform", "spoofed"}, {"k", "v"}});
    provider->meter("meter.user")->longCounter("sent").add(3, {{"platform", "spoofed"}, {"k", "v"}});
    provider->meter("meter.internal")->longCounter("spans").add(1);
    provider->meter("other")->longCounter("ignored").add(1);
    const auto metrics = provider->collect();
    const MetricData* sent = find(metrics, "sent");
    ASSERT_NE(sent, nullptr);
    ASSERT_EQ(sent->points.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(sent->points[0].value), 5);
    EXPECT_TRUE(sent->isMonotonic);
    EXPECT_EQ(sent->scopeName, "meter.user");
    EXPECT_EQ(sent->points[0].attributes, (Attributes{{"platform", "Linux"}, {"k", "v"}}));
    EXPECT_EQ(find(metrics, "spans") != nullptr, internal);
    EXPECT_EQ(find(metrics, "ignored"), nullptr);
  }
}

TEST_F(MetricsTest, SumsAndHistogramsAreCumulativeFromTheProviderStart) {
  auto provider = build(true);
  // Reading the clock after the build still gives the provider's start time, because the virtual
  // clock stands still until it is advanced.
  const double start = dates_->now();
  auto meter = provider->meter("meter.user");
  meter->longCounter("c").add(-4);  // a counter never goes down
  meter->longCounter("c").add(1);
  meter->doubleUpDownCounter("u").add(2.5);
  meter->doubleUpDownCounter("u").add(-4.0);
  // A bucket includes its upper boundary, so 0 and 5 fall in the first and second. 20000 lies
  // above the last boundary, in the extra bucket that makes the counts one longer than the
  // boundaries.
  for (double v : {0.0, 5.0, 7.5, 20000.0}) meter->doubleHistogram("h").record(v);
  meter->longHistogram("h").record(1);  // a different instrument of the same name
  clock_.advance(3s);
  const auto metrics = provider->collect();
  EXPECT_EQ(std::get<std::int64_t>(find(metrics, "c")->points[0].value), 1);
  const MetricData* u = find(metrics, "u");
  EXPECT_EQ(u->type, MetricDataType::doubleSum);
  EXPECT_FALSE(u->isMonotonic);
  EXPECT_DOUBLE_EQ(std::get<double>(u->points[0].value), -1.5);
  EXPECT_DOUBLE_EQ(u->points[0].startTime, start);
  EXPECT_DOUBLE_EQ(u->points[0].endTime, start + 3);
  int histograms = 0;
  for (const auto& m : metrics) {
    if (m.name != "h") continue;
    ++histograms;
    const auto& h = std::get<HistogramPoint>(m.points[0].value);
    // The long histogram holds a single value, so a count of 1 tells it apart from the double one.
    // It is skipped after being tallied, since the check behind the loop expects both.
    if (h.count == 1) continue;
    EXPECT_EQ(h.count, 4u);
    EXPECT_DOUBLE_EQ(h.sum, 20012.5);
    EXPECT_DOUBLE_EQ(h.min, 0);
    EXPECT_DOUBLE_EQ(h.max, 20000);
    ASSERT_EQ(h.bucketCounts.size(), h.boundaries.size() + 1);
    EXPECT_EQ(h.bucketCounts[0], 1u);  // (-inf, 0]
    EXPECT_EQ(h.bucketCounts[1], 1u);  // (0, 5]
    EXPECT_EQ(h.bucketCounts[2], 1u);  // (5, 10]
    EXPECT_EQ(h.bucketCounts.back(), 1u);
  }
  EXPECT_EQ(histograms, 2);
}

TEST_F(MetricsTest, ReaderExportsEveryIntervalOnlyOnceSomethingWasRecorded) {
  auto provider = build(false);
  // A full interval passes with nothing recorded, and the reader must skip the export rather than
  // send an empty one.
  loop_.advance(5s);
  EXPECT_TRUE(exporter_->exports.empty());
  provider->meter("meter.user")->doubleHistogram("first_token_ms").record(812);
  loop_.advance(5s);
  ASSERT_EQ(exporter_->exports.size(), 1u);
  loop_.advance(5s);
  EXPECT_EQ(exporter_->exports.size(), 2u);  // cumulative: sent again
  provider->shutdown();
  EXPECT_TRUE(exporter_->shutDown);
  loop_.advance(5s);
  EXPECT_EQ(exporter_->exports.size(), 2u);
}

TEST(OtlpConversion, SpansGroupByResourceAndScopeWithBigEndianIdsAndNanoseconds) {
  SpanData a;
  a.traceIdHi = 0x0102030405060708;
  a.traceIdLo = 0x090a0b0c0d0e0f10;
  a.spanId = 0xff;
  a.parentSpanId = 1;
  a.traceFlags = 1;
  a.name = "a";
  a.scopeName = "s1";
  a.resource = {{"service.name", "x"}};
  a.startTime = 1.5;
  a.endTime = 2.000000001;
  a.status = {SpanStatus::Code::error, "a"};
  a.attributes = {{"tags", AttributeValue::Storage(AttributeValue::Array{"p", 1})}};
  // From here b differs from a in scope and c in resource. Resource x thus gets two scope groups
  // and y gets one, which makes 2 resource entries out of 3 spans.
  SpanData b = a;
  b.name = "b";
  b.scopeName = "s2";
  b.parentSpanId.reset();
  SpanData c = a;
  c.name = "c";
  c.resource = {{"service.name", "y"}};
  const auto request = otlpTraceRequest({a, b, c});
  ASSERT_EQ(request.resource_spans_size(), 2);
  ASSERT_EQ(request.resource_spans(0).scope_spans_size(), 2);
  const auto& span = request.resource_spans(0).scope_spans(0).spans(0);
  EXPECT_EQ(span.trace_id(), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10", 16));
  // The explicit length is needed: built from the pointer alone, the string would end at the first
  // zero byte and be empty.
  EXPECT_EQ(span.span_id(), std::string("\0\0\0\0\0\0\0\xff", 8));
  EXPECT_EQ(span.start_time_unix_nano(), 1500000000u);
  EXPECT_EQ(span.end_time_unix_nano(), 2000000001u);
  EXPECT_EQ(span.status().code(), opentelemetry::proto::trace::v1::Status::STATUS_CODE_ERROR);
  EXPECT_EQ(span.attributes(0).value().array_value().values(1).int_value(), 1);
  // A span without a parent gets an empty field, not eight zero bytes.
  EXPECT_TRUE(request.resource_spans(0).scope_spans(1).spans(0).parent_span_id().empty());
  EXPECT_EQ(request.resource_spans(1).scope_spans(0).spans(0).name(), "c");
  // Times that do not fit an unsigned 64-bit count, negative or too large, become UINT64_MAX
  // instead of wrapping: 1e30 s would need 1e39 ns.
  EXPECT_EQ(nanosecondsFromSeconds(-1), UINT64_MAX);
  EXPECT_EQ(nanosecondsFromSeconds(1e30), UINT64_MAX);
}

}  // namespace
}  // namespace zorb::telemetry
