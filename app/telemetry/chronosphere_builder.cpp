/*
 * Builds the object graph of one telemetry client in dependency order. The network clock comes
 * first because the session, meter provider, exporter and tracer provider all use it; the meter
 * provider precedes the span pipeline, whose parts report metrics to it. The local exporter class
 * bundles the queued exporter with the objects it refers to. Both providers are registered
 * process-wide before the client is returned, since its start() fetches a tracer from there.
 */
#include "app/telemetry/chronosphere_builder.h"

#include "app/telemetry/batch_span_processor.h"
#include "app/telemetry/chronosphere_meter_provider_builder.h"
#include "app/telemetry/chronosphere_stdout_span_exporter.h"
#include "app/telemetry/context_span_processors.h"
#include "app/telemetry/make_span_buffer.h"
#include "app/telemetry/random_id_generator.h"
#include "app/telemetry/simple_span_processor.h"
#include "app/telemetry/span_exporter_client.h"
#include "app/telemetry/system_information_processor.h"
#include "app/telemetry/telemetry_metric_emitters.h"
#include "app/telemetry/telemetry_providers.h"

namespace zorb::telemetry {
namespace {

// The queued exporter with everything it borrows, kept alive together for
// as long as the batch processor holds the exporter.
class OwningQueuedSpanExporter final : public SpanExporter {
 public:
  // Members are initialised in declaration order, whatever order is written here. bufferEmitter_
  // copies the meter provider pointer before emitter_ takes it by move, so emitter_ must stay
  // declared after it.
  OwningQueuedSpanExporter(std::shared_ptr<MeterProvider> meterProvider, const SpanExportConfiguration& spans,
                           const std::filesystem::path& applicationSupport,
                           std::shared_ptr<SpanExporterClient> client, std::shared_ptr<DateProviderProtocol> clock)
      : bufferEmitter_(meterProvider),
        buffer_(makeSpanBuffer(applicationSupport, spans.isDiskCacheEnabled, spans.maxBatchSize,
                               spans.maxQueueSize, bufferEmitter_)),
        client_(std::move(client)),
        clock_(std::move(clock)),
        emitter_(std::move(meterProvider)),
        exporter_(*buffer_, *client_, *clock_, emitter_) {}

  bool exportSpans(const std::vector<SpanData>& spans, std::optional<double> timeout) override {
    return exporter_.exportSpans(spans, timeout);
  }
  bool flush(std::optional<double> timeout) override { return exporter_.flush(timeout); }
  void shutdown(std::optional<double> timeout) override { exporter_.shutdown(timeout); }

 private:
  // The order of these fields is part of the design: buffer_ uses bufferEmitter_, and exporter_
  // refers to the four members before it. Being last, exporter_ is built once they exist and
  // destroyed before any of them.
  SpanBufferMetricEmitter bufferEmitter_;
  std::unique_ptr<SpanBuffer> buffer_;
  std::shared_ptr<SpanExporterClient> client_;
  std::shared_ptr<DateProviderProtocol> clock_;
  SpanExporterMetricEmitter emitter_;
  QueuedSpanExporter exporter_;
};

}  // namespace

// The environment's clock, main loop, notifications and both workers are dereferenced unchecked,
// so they must be set. The background executor is needed only when no network clock is supplied.
// Bundle info may be absent, and an empty platform name falls back to the operating system's.
std::shared_ptr<Chronosphere> ChronosphereBuilder::build(const ChronosphereConfiguration& configuration,
                                                         const TelemetryEnvironment& env) {
  // 1. The network clock, synchronising at once.
  auto networkClock = env.networkClock
                          ? env.networkClock
                          : std::make_shared<NetworkClockWrapper>(*env.clock, *env.background, env.ntpPort);
  auto ntp = std::make_shared<ChronosphereNTPProvider>(networkClock, *env.clock, env.ntpPoolHost);
  ntp->synchronize();

  // 2-5. Watcher, providers, session; the session rotates before the clock
  // resynchronises.
  auto watcher = std::make_shared<ApplicationStateWatcher>(*env.mainLoop, *env.notifications);
  auto shared = std::make_shared<SharedAttributesProvider>();
  // The first session uses a random trace id as its ID and is given a time one background time-out
  // from now, read from the same clock the session keeps.
  auto session = std::make_shared<SessionManager>(SessionID{RandomIdGenerator::traceId()}, ntp,
                                                  ntp->now() + SessionManager::kBackgroundSessionTimeout);
  auto screen = std::make_shared<ScreenNameProvider>();
  auto user = std::make_shared<UserProvider>();
  watcher->addListener(session);
  watcher->addListener(ntp);

  // 6. The resource.
  const Attributes resource =
      CommonResourceBuilder(configuration.serviceName, env.bundleInfo ? &*env.bundleInfo : nullptr).build();

  // 7. The meter provider.
  auto system = std::make_shared<SystemInformationProvider>(env.platformName.empty() ? operatingSystemName()
                                                                                     : env.platformName);
  // Shares the resource with the tracer provider below, so metrics and spans describe the same
  // service.
  auto meterProvider = ChronosphereMeterProviderBuilder(resource, configuration,
                                                        std::make_shared<SystemInformationProcessor>(system), ntp,
                                                        *env.metricWorker, env.channelOptions)
                           .build();

  // 8. The tracer provider.
  const auto& spans = configuration.spanExportOptions;
  auto sessionProcessor = std::make_shared<SessionAttributesProcessor>(session);
  // Asks for the session processor at span start and not at span end, so a span that outlasts a
  // session change is not handled again when it ends.
  sessionProcessor->setStartRequired(true);
  sessionProcessor->setEndRequired(false);
  // Context processors go ahead of the exporting ones. BatchSpanProcessor copies a span when it
  // ends, so an attribute added after that would not be in the queued copy.
  std::vector<std::shared_ptr<SpanProcessor>> processors{
      std::make_shared<SharedAttributesProcessor>(std::make_shared<SharedAttributesProcessorMetricEmitter>(meterProvider),
                                                  shared),
      std::make_shared<UserProcessor>(user), std::make_shared<ScreenNameProcessor>(screen), sessionProcessor};
  // The span client's per-call limit is the metric time-out, as the
  // configuration defines it.
  auto client = std::make_shared<SpanExporterClient>(makeCollectorChannel(configuration, env.channelOptions),
                                                     exportHeaders(configuration.collector),
                                                     configuration.metricExportOptions.timeout);
  // The network clock is also the exporter's clock. The span client is moved in, leaving the
  // exporter as its owner.
  auto exporter = std::make_shared<OwningQueuedSpanExporter>(meterProvider, spans, env.applicationSupport,
                                                             std::move(client), ntp);
  // Options is filled by position: delay, time-out, queue size, batch size. Neighbours share a
  // type, so a swap still compiles; a delay of 5 and a time-out of 30 exchanged would mean a tick
  // every 30 seconds.
  processors.push_back(std::make_shared<BatchSpanProcessor>(
      exporter, *env.spanWorker,
      BatchSpanProcessor::Options{spans.interval, spans.timeout, spans.maxQueueSize, spans.maxBatchSize}));
  if (spans.isConsoleLoggingEnabled) {
    // Runs beside the batch processor, not in its place, so spans still go to the collector.
    processors.push_back(std::make_shared<SimpleSpanProcessor>(std::make_shared<ChronosphereStdoutSpanExporter>()));
  }
  // Takes the processor list by move, so every processor must have been added by this point.
  auto tracerProvider = std::make_shared<TracerProvider>(
      TracerProvider::Options{ntp, spans.sampler, std::move(processors), resource});

  // 9. Process-wide registration: meters first, then tracers.
  TelemetryProviders::setMeterProvider(meterProvider);
  // Replaces the process-wide provider that Chronosphere::tracer() reads on each call; the client
  // itself keeps no pointer to it.
  TelemetryProviders::setTracerProvider(tracerProvider);

  // 10.
  return std::make_shared<Chronosphere>(
      Chronosphere::Parts{configuration, meterProvider, shared, session, screen, user, watcher});
}

}  // namespace zorb::telemetry
