/*
 * Checks how span uploads react to failures, what the upload settings contain, and the exact text
 * of the span dump and the clock sync log. The queue tests put a real buffer and exporter between
 * two doubles: a client that plays back scripted outcomes and an emitter that tallies metrics.
 * Spans go from exportSpans through the buffer to the client in batches, and the outcome decides
 * whether a batch stays queued or is lost. Outcomes must be scripted before the export, since an
 * empty script means success. Time comes from a virtual clock, so latencies are exact.
 */
#include <gtest/gtest.h>

#include <deque>

#include "app/telemetry/chronosphere_configuration.h"
#include "app/telemetry/chronosphere_stdout_span_exporter.h"
#include "app/telemetry/memory_span_buffer.h"
#include "app/telemetry/ntp_sync_log.h"
#include "app/telemetry/queued_span_exporter.h"
#include "app/telemetry/span_export_retry.h"
#include "app/telemetry/span_exporter_client.h"

namespace zorb::telemetry {
namespace {

TEST(SpanExportRetry, StatusesAreClassified) {
  static const struct { int code; bool retryable; } grpc[] = {
      {14, true}, {4, true}, {3, false}, {6, false}, {13, true}, {16, true}, {0, true}};
  for (const auto& c : grpc) EXPECT_EQ(isRetryableGrpcStatus(c.code), c.retryable) << c.code;

  // A text is final when it parses as a whole to a number from 400 to 499, so +404 counts, while a
  // trailing space, words or an overflowing number do not. Absent or unreadable text falls on the
  // retry side, so a garbled status does not discard spans.
  static const struct { std::optional<std::string_view> text; bool retryable; } http[] = {
      {"404", false}, {"400", false}, {"499", false}, {"+404", false},
      {"503", true},  {"500", true},  {"399", true},  {"-404", true},
      {"", true},     {std::nullopt, true}, {"Not Found", true}, {"404 ", true},
      {"99999999999999999999999", true},
  };
  for (const auto& c : http) {
    EXPECT_EQ(isRetryableHttpStatusText(c.text), c.retryable) << (c.text ? *c.text : "(none)");
  }
}

TEST(SpanExportRetry, RpcErrorsOfTheExportCallAreClassifiedByStatusOrHttpText) {
  // The code stays unavailable, which is retryable on its own as the first case shows. The 404
  // case therefore proves that the HTTP text, when present, outranks the RPC code.
  auto http = [](const char* text) {
    rpc::RpcError e(rpc::Code::unavailable);
    e.httpStatus = text;
    return e;
  };
  static const struct { rpc::RpcError error; bool retryable; } cases[] = {
      {rpc::RpcError(rpc::Code::unavailable, "not connected"), true},
      {rpc::RpcError(rpc::Code::deadlineExceeded), true},
      {rpc::RpcError(rpc::Code::invalidArgument), false},
      {rpc::RpcError(rpc::Code::alreadyExists), false},
      {rpc::RpcError(rpc::Code::unauthenticated), true},
      {http("404"), false},
      {http("503"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isRetryableExportError(c.error), c.retryable) << c.error.description();
}

TEST(TelemetryConfiguration, OnlyTheDirectEndpointSendsTheTokenAndNeverPrintsIt) {
  const auto config = appTelemetryConfiguration({"0123abcd", "ingest.test"});
  using Headers = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(exportHeaders(config.collector), (Headers{{"API-Token", "0123abcd"}}));
  EXPECT_EQ(describeCollector(config.collector).find("0123abcd"), std::string::npos);
  EXPECT_TRUE(exportHeaders(CollectorEndpoint{"127.0.0.1", 4317, true}).empty());
  EXPECT_EQ(config.spanExportOptions.maxQueueSize, 2048);
  EXPECT_EQ(config.spanExportOptions.maxBatchSize, 512);
  EXPECT_TRUE(config.spanExportOptions.isDiskCacheEnabled);
  EXPECT_TRUE(config.metricExportOptions.isUsageCollectionEnabled);
}

TEST(StdoutSpanExporter, BlockPerSpanWithPaddedHexIdsAttributesAndEvents) {
  // The small ids check the padding: 0xab and 0x1 must each fill 16 hex digits. No parent is set,
  // and the dump then shows sixteen zeros instead of leaving the line out.
  SpanData s;
  s.name = "chat.send";
  s.traceIdHi = 0xab;
  s.traceIdLo = 0x1;
  s.spanId = 0xff;
  s.kind = SpanKind::client;
  s.traceFlags = 1;
  s.startTime = 1.5;
  s.endTime = 1.75;
  const std::vector<std::string> expected = {
      "[Chronosphere]: __________________",
      "[Chronosphere]: Span chat.send:",
      "[Chronosphere]: TraceId: 00000000000000ab0000000000000001",
      "[Chronosphere]: SpanId: 00000000000000ff",
      "[Chronosphere]: Span kind: client",
      "[Chronosphere]: TraceFlags: TraceFlags{sampled=true}",
      "[Chronosphere]: TraceState: ",
      "[Chronosphere]: ParentSpanId: 0000000000000000",
      "[Chronosphere]: Start: 1500000000",
      "Duration: 250000000 nanoseconds",
      "[Chronosphere]: _____",
      "[Chronosphere]: Attributes: [:]",
      "[Chronosphere]: _____",
      "[Chronosphere]: Resources: [\"service.name\": ZorbApp-iOS]",
      "------------------\n",
  };
  s.resource = {{"service.name", "ZorbApp-iOS"}};
  EXPECT_EQ(ChronosphereStdoutSpanExporter::spanLines(s), expected);

  s.attributes = {{"retries", 2}, {"tags", AttributeValue::Storage(std::vector<std::string>{"a", "b"})}};
  // The exception's keys are given out of order, yet code must print first, so sorting by key is
  // part of the format. Event times print as offsets from the span start: 1.625 - 1.5 gives
  // +125000000. In doubles, 1.7 - 1.5 falls just under 0.2, so cutting off the fraction of that
  // difference would print 199999999 instead of +200000000.
  s.events = {{1.625, "exception", {{"exception.message", "boom"}, {"code", 4}}}, {1.7, "tick", {}}};
  const auto lines = ChronosphereStdoutSpanExporter::spanLines(s);
  // The first 11 lines do not depend on attributes or events, so the comparison starts at the
  // Attributes line.
  const std::vector<std::string> tail(lines.begin() + 11, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      "[Chronosphere]: Attributes: [\"retries\": 2, \"tags\": [a, b]]",
                      "[Chronosphere]: _____",
                      "[Chronosphere]: Resources: [\"service.name\": ZorbApp-iOS]",
                      "[Chronosphere]: _____",
                      "[Chronosphere]: Events:",
                      "[Chronosphere]:   exception Time: +125000000 Attributes: [\"code\": 4, \"exception.message\": boom]",
                      "[Chronosphere]: Event Attributes",
                      "  code: 4",
                      "  exception.message: boom",
                      "[Chronosphere]:   tick Time: +200000000 Attributes: [:]",
                      "[Chronosphere]: Event Attributes",
                      "------------------\n",
                  }));
}

TEST(NtpSyncLog, LinesNameTheRoundedDifference) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ntpSyncLogLines(std::nullopt, std::nullopt, 100),
            (Lines{"[NTP Sync] Failed. Device time in use."}));
  const std::string complete = "[NTP Sync] Complete. Signing spans with server time.";
  // Differences round to thousandths with halves going away from zero, so -0.0005 becomes -0.001.
  // Trailing zeros are dropped, so 2.0 prints as 2s.
  static const struct { std::optional<double> date, offset; const char* line; } cases[] = {
      {std::nullopt, 0.12345, "(0.123s difference with device time)"},
      {std::nullopt, -0.0005, "(-0.001s difference with device time)"},
      {std::nullopt, 2.0, "(2s difference with device time)"},
      {std::nullopt, 0.0001, "(0s difference with device time)"},
      {101.5, std::nullopt, "(1.5s difference with device time)"},   // date only: its distance from now
      {103.0, 0.25, "(0.25s difference with device time)"},           // the offset wins
  };
  for (const auto& c : cases) EXPECT_EQ(ntpSyncLogLines(c.date, c.offset, 100), (Lines{complete, c.line}));
}

// A collector stand-in answering each call with the next scripted outcome.
class ScriptedClient : public SpanExporterClientProtocol {
 public:
  // The batch is logged before an outcome is chosen, so failed attempts appear in calls too, and
  // an index into calls counts attempts, not successes.
  SpanExportOutcome exportSpans(const std::vector<SpanData>& spans, std::optional<double>) override {
    std::vector<double> ends;
    for (const auto& s : spans) ends.push_back(s.endTime);
    calls.push_back(ends);
    if (outcomes.empty()) return {true, false};
    auto outcome = outcomes.front();
    outcomes.pop_front();
    return outcome;
  }
  std::deque<SpanExportOutcome> outcomes;
  std::vector<std::vector<double>> calls;
};

class RecordingEmitter : public SpanExporterMetricEmitterProtocol {
 public:
  void recordHistogramValues(const std::string& name, const std::vector<double>& values) override {
    histograms.emplace_back(name, values);
  }
  void recordUpload(double, std::int64_t count) override {
    uploaded += count;
    ++uploads;
  }
  std::vector<std::pair<std::string, std::vector<double>>> histograms;
  std::int64_t uploaded = 0;
  int uploads = 0;
};

SpanData endingAt(double t) {
  SpanData s;
  s.endTime = t;
  return s;
}

class QueuedSpanExporterTest : public ::testing::Test {
 protected:
  // Wall time starts at 1000 s, which the latency figures below build on. Members are constructed
  // in the order written, so the exporter must stay last: it is built from the buffer, client,
  // dates and emitter above it.
  runtime::VirtualClock clock_{runtime::Clock::WallTime(std::chrono::seconds(1000))};
  WallClockDateProvider dates_{clock_};
  SpanBufferCounters counters_;
  MemorySpanBuffer buffer_{2, 10, counters_};
  ScriptedClient client_;
  RecordingEmitter emitter_;
  QueuedSpanExporter exporter_{buffer_, client_, dates_, emitter_};
};

TEST_F(QueuedSpanExporterTest, RetryableFailureKeepsTheBatchAndOldSpansGoFirst) {
  client_.outcomes = {{false, true}};
  EXPECT_FALSE(exporter_.exportSpans({endingAt(999), endingAt(998)}, 10.0));
  EXPECT_FALSE(buffer_.isEmpty());
  ASSERT_EQ(emitter_.histograms.size(), 1u);
  EXPECT_EQ(emitter_.histograms[0].first, "chronosphere.sdk.mobile.spans.ingest.latency");
  // Latencies run from span end to now in milliseconds and keep the order passed in: 1000 - 999 s
  // gives 1000 and 1000 - 998 s gives 2000. Sorting by end time shows in the client calls, not
  // here.
  EXPECT_EQ(emitter_.histograms[0].second, (std::vector<double>{1000, 2000}));

  EXPECT_TRUE(exporter_.exportSpans({endingAt(999.5)}, 10.0));
  // The kept batch first, then the new span.
  EXPECT_EQ(client_.calls.back(), (std::vector<double>{999.5}));
  // Call 0 was the failed attempt. Call 1 repeats its batch with the earlier end time first,
  // although 999 was passed in ahead of 998.
  EXPECT_EQ(client_.calls[1], (std::vector<double>{998, 999}));
  EXPECT_EQ(emitter_.uploaded, 3);
  EXPECT_TRUE(buffer_.isEmpty());
}

TEST_F(QueuedSpanExporterTest, NonRetryableFailureDropsTheBatch) {
  // Both flags false mean neither delivered nor worth another try, so the spans ending at 1 and 2
  // leave the buffer without counting as uploaded.
  client_.outcomes = {{false, false}};
  // The false result reports the failed batch, and the call stops there instead of going on with
  // the queue.
  EXPECT_FALSE(exporter_.exportSpans({endingAt(1), endingAt(2), endingAt(3)}, std::nullopt));
  // The first batch of two was lost; the third span waits for the next call.
  EXPECT_TRUE(exporter_.flush(std::nullopt));
  EXPECT_EQ(client_.calls.back(), (std::vector<double>{3}));
  EXPECT_EQ(emitter_.uploaded, 1);
}

TEST(QueuedSpanExporterBatches, ThreeFullBatchesUploadInThreeStepsAndAnEmptyFlushCallsNothing) {
  runtime::VirtualClock clock;
  WallClockDateProvider dates(clock);
  SpanBufferCounters counters;
  MemorySpanBuffer buffer(512, 2048, counters);
  ScriptedClient client;
  RecordingEmitter emitter;
  QueuedSpanExporter exporter(buffer, client, dates, emitter);
  EXPECT_TRUE(exporter.flush(std::nullopt));
  EXPECT_TRUE(client.calls.empty());
  std::vector<SpanData> spans;
  for (int i = 0; i < 1536; ++i) spans.push_back(endingAt(i));
  // Pushing straight into the buffer bypasses exportSpans, so the three client calls all come from
  // the one flush below, which has to loop until the buffer is empty: 1536 = 3 * 512.
  buffer.push(spans);
  EXPECT_TRUE(exporter.flush(10.0));
  EXPECT_EQ(client.calls.size(), 3u);
  EXPECT_EQ(emitter.uploads, 3);
  EXPECT_EQ(emitter.uploaded, 1536);
  EXPECT_TRUE(buffer.isEmpty());
}

}  // namespace
}  // namespace zorb::telemetry
