/*
 * Runs the telemetry client end to end, from setUp through a local backend or a dead port to the
 * bytes received or the rows left on disk. The fixture hands the client a virtual clock and one
 * main loop for all its workers, so timed work runs when a test advances that loop. A test sets up
 * a client in the fixture's registry, records spans and metrics, advances the loop, then decodes
 * what the backend got. The registry holds one client at a time, so tearDown must come before
 * another setUp can succeed.
 */
#include "app/telemetry/chronosphere.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "app/telemetry/chronosphere_registry.h"
#include "app/telemetry/simple_span_processor.h"
#include "app/telemetry/system_log.h"
#include "app/telemetry/telemetry_providers.h"
#include "opentelemetry.proto.collector.metrics.v1/metrics_export.pb.h"
#include "opentelemetry.proto.collector.trace.v1/trace_export.pb.h"
#include "platform/foundation/temp_folder.h"
#include "platform/runtime/main_loop.h"
#include "fake_network_clock.h"
#include "tools/devbackend/dev_backend.h"

namespace zorb::telemetry {
namespace {

using namespace std::chrono_literals;
namespace otlp = opentelemetry::proto;

using testing::FakeNetworkClock;

std::string text(const otlp::common::v1::AnyValue& v) { return v.string_value(); }

// Gives a pointer into the message itself, so the message must outlive it. The first match wins
// when a key occurs twice, and a missing key gives null.
const otlp::common::v1::AnyValue* attribute(const google::protobuf::RepeatedPtrField<otlp::common::v1::KeyValue>& kvs,
                                            const std::string& key) {
  for (const auto& kv : kvs) {
    if (kv.key() == key) return &kv.value();
  }
  return nullptr;
}

// Members are built in declaration order: clock_ comes before loop_, which takes it in its
// constructor.
class ChronosphereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sink captures this fixture, which is why TearDown must remove it before the fixture
    // dies.
    setSystemLogSink([this](std::string_view line) { systemLines_.emplace_back(line); });
  }
  void TearDown() override {
    // The client goes first, while the sink and the members lent through environment() still
    // exist. Tests that already tore the client down come through here a second time.
    Chronosphere::tearDown(registry_);
    setSystemLogSink(nullptr);
  }

  // The pointers lend out fixture members, so a client must not run on after the fixture. Two
  // calls in one test share folder_, which lets a second client find the spans the first left on
  // disk.
  TelemetryEnvironment environment() {
    TelemetryEnvironment env;
    env.clock = &clock_;
    // With one loop in all four roles, nothing runs between two advances and the order of work
    // repeats from run to run.
    env.mainLoop = env.spanWorker = env.metricWorker = env.background = &loop_;
    env.notifications = &center_;
    env.applicationSupport = folder_ / "Application Support";
    env.ntpPoolHost = "pool.ntp.test";
    env.bundleInfo = BundleInfo{{"CFBundleName", "ZorbApp"}, {"CFBundleVersion", "55"}};
    env.platformName = "Linux";
    env.networkClock = ntp_;
    return env;
  }
  static ChronosphereConfiguration collectorAt(int port) {
    // The token and host given here belong to the direct endpoint that the next line replaces. The
    // first test relies on this when it expects no api-token header.
    auto config = appTelemetryConfiguration({"not-sent", "unused.test"});
    config.collector = CollectorEndpoint{"127.0.0.1", port, /*isInsecure=*/true};
    return config;
  }

  // Every span the collector received, in order.
  static std::vector<otlp::trace::v1::Span> receivedSpans(const devbackend::DevBackend& backend) {
    std::vector<otlp::trace::v1::Span> spans;
    for (const auto& e : backend.receivedExports()) {
      // Metric exports arrive in the same list and would not parse as a trace request.
      if (e.signal != "traces") continue;
      otlp::collector::trace::v1::ExportTraceServiceRequest request;
      EXPECT_TRUE(request.ParseFromString(e.request));
      for (const auto& rs : request.resource_spans()) {
        for (const auto& ss : rs.scope_spans()) spans.insert(spans.end(), ss.spans().begin(), ss.spans().end());
      }
    }
    return spans;
  }

  // Reads the file through a connection of its own. A missing table leaves the statement null, the
  // step then fails and the answer is -1, so an expected 0 means an existing, empty table.
  std::int64_t storedRows() {
    const auto path = (folder_ / "Application Support" / "Chronosphere" / "Spans.sqlite").string();
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM span", -1, &count, nullptr);
    std::int64_t rows = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int64(count, 0) : -1;
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  foundation::NotificationCenter center_;
  foundation::testing::TempFolder folder_;
  std::shared_ptr<FakeNetworkClock> ntp_ = std::make_shared<FakeNetworkClock>();
  std::vector<std::string> systemLines_;
  // The app's registry the client is set up in.
  ChronosphereRegistry registry_;
};

TEST_F(ChronosphereTest, SpansAndMetricsReachTheCollectorWithTheirContext) {
  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  // Chosen to show the rounding: 0.12345 is logged as 0.123s.
  ntp_->offset = 0.12345;
  auto client = Chronosphere::setUp(registry_, collectorAt(backend.port()), environment());
  // setUp can also answer with a NoOpChronosphere, which is not null; the cast tells the two
  // apart.
  ASSERT_NE(dynamic_cast<Chronosphere*>(client.get()), nullptr);
  EXPECT_EQ(registry_.shared(), client);
  // The clock synchronised at once, from the configured pool, with four samples.
  EXPECT_EQ(ntp_->syncs, 1);
  EXPECT_EQ(ntp_->lastPool, "pool.ntp.test");
  EXPECT_EQ(ntp_->lastSamples, 4);
  EXPECT_NE(std::find(systemLines_.begin(), systemLines_.end(), "(0.123s difference with device time)"),
            systemLines_.end());

  client->setScreenName("chat");
  client->setUser({"u1", "a@b.c", "Ada", "ada"});
  client->setSharedAttribute("m1", "model_id");
  client->trace("chat.send", {{"attempt", 2}});
  client->traceError("upload.failed", Error("upload", "disk full", 28), {{"file", "a.png"}});
  client->recordCounter("chat_message_sent", std::int64_t{1});
  client->recordHistogram("first_token_ms", 812.5);
  // The calls above only record. Moving the clock by five seconds lets the span and metric exports
  // run.
  loop_.advance(5s);

  const auto spans = receivedSpans(backend);
  std::vector<std::string> names;
  for (const auto& s : spans) names.push_back(s.name());
  // Four spans from more than two trace calls: the screen and user changes produce spans of their
  // own, while setting the shared attribute produces none.
  EXPECT_EQ(names, (std::vector<std::string>{"screen.change", "user.session.start", "chat.send", "upload.failed"}));
  const auto& send = spans[2];
  EXPECT_EQ(text(*attribute(send.attributes(), "model_id")), "m1");
  EXPECT_EQ(attribute(send.attributes(), "attempt")->int_value(), 2);
  EXPECT_EQ(text(*attribute(send.attributes(), "screen.name.current")), "chat");
  EXPECT_EQ(text(*attribute(send.attributes(), "user.id")), "u1");
  EXPECT_EQ(text(*attribute(send.attributes(), "session.id")).size(), 32u);
  // A traced event has no duration, so its start and end are the same instant.
  EXPECT_EQ(send.start_time_unix_nano(), send.end_time_unix_nano());
  const auto& failed = spans[3];
  EXPECT_EQ(failed.status().code(), otlp::trace::v1::Status::STATUS_CODE_ERROR);
  EXPECT_EQ(failed.status().message(), "upload.failed");
  // The error travels as an event on the span. The caller's "file" attribute lands on that event,
  // next to the exception's type.
  ASSERT_EQ(failed.events_size(), 1);
  EXPECT_EQ(failed.events(0).name(), "exception");
  EXPECT_EQ(text(*attribute(failed.events(0).attributes(), "exception.type")), "upload");
  EXPECT_EQ(text(*attribute(failed.events(0).attributes(), "file")), "a.png");

  // The checks in the loop pass when nothing matches, so these flags prove that both metrics
  // really arrived.
  bool sawUserCounter = false, sawInternal = false;
  for (const auto& e : backend.receivedExports()) {
    if (e.signal == "traces") {
      otlp::collector::trace::v1::ExportTraceServiceRequest request;
      ASSERT_TRUE(request.ParseFromString(e.request));
      const auto& resource = request.resource_spans(0).resource().attributes();
      EXPECT_EQ(text(*attribute(resource, "service.name")), "ZorbApp-iOS");
      EXPECT_EQ(text(*attribute(resource, "app.build")), "55");
      EXPECT_EQ(request.resource_spans(0).scope_spans(0).scope().name(), "chronosphere-cpp");
    }
    EXPECT_FALSE(e.headers.contains("api-token")) << "a collector gets no token";
    ASSERT_TRUE(e.headers.contains("user-agent"));
    EXPECT_NE(e.headers.at("user-agent")[0].find("OTel-OTLP-Exporter-Zorb/1.0.0"), std::string::npos);
    // The header checks above hold for traces too, so other signals are skipped only from here on.
    if (e.signal != "metrics") continue;
    otlp::collector::metrics::v1::ExportMetricsServiceRequest request;
    ASSERT_TRUE(request.ParseFromString(e.request));
    for (const auto& sm : request.resource_metrics(0).scope_metrics()) {
      for (const auto& m : sm.metrics()) {
        if (sm.scope().name() == "meter.internal") sawInternal = true;
        if (m.name() != "chat_message_sent") continue;
        sawUserCounter = true;
        EXPECT_EQ(sm.scope().name(), "meter.user");
        EXPECT_TRUE(m.sum().is_monotonic());
        EXPECT_EQ(m.sum().aggregation_temporality(), otlp::metrics::v1::AGGREGATION_TEMPORALITY_CUMULATIVE);
        // Cumulative points carry the total since the start; one increment of 1 gives 1 however
        // many exports were made.
        EXPECT_EQ(m.sum().data_points(0).as_int(), 1);
        EXPECT_EQ(text(*attribute(m.sum().data_points(0).attributes(), "platform")), "Linux");
      }
    }
  }
  EXPECT_TRUE(sawUserCounter);
  EXPECT_TRUE(sawInternal);  // usage collection is on in the app's configuration
  // An uploaded batch leaves the disk table; rows still here would be sent again by the next run.
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(ChronosphereTest, TheDirectEndpointSendsItsTokenOnceOverTlsAndNeverLogsIt) {
  devbackend::DevBackend backend({.tls = true});
  ASSERT_TRUE(backend.start());
  // An empty token still goes, as an empty header.
  for (const std::string& token : {std::string(64, 'a'), std::string()}) {
    auto config = appTelemetryConfiguration({token, "127.0.0.1"});
    // std::get throws if the app's configuration does not hold a direct endpoint, so this line
    // also checks which kind it is.
    std::get<DirectEndpoint>(config.collector).port = backend.port();
    auto env = environment();
    // The backend presents its own certificate, which no system root vouches for; without this the
    // TLS handshake would fail.
    env.channelOptions.trustedCertificatePem = backend.certificatePem();
    // The backend keeps its exports across rounds, so the second round must look only at what was
    // added after this count.
    const auto before = backend.receivedExports().size();
    auto client = Chronosphere::setUp(registry_, config, env);
    client->trace("chat.send", {});
    client->recordCounter("chat_message_sent", std::int64_t{1});
    loop_.advance(5s);
    const auto received = backend.receivedExports();
    // One trace export and one metric export per round.
    ASSERT_EQ(received.size(), before + 2);
    for (std::size_t i = before; i < received.size(); ++i) {
      const auto& e = received[i];
      ASSERT_TRUE(e.headers.contains("api-token")) << e.signal;
      // Comparing the whole vector also catches a token sent twice in one request.
      EXPECT_EQ(e.headers.at("api-token"), std::vector<std::string>{token}) << e.signal;
    }
    // Searching for an empty string matches at position 0 of every line, so the log check makes
    // sense only for the long token.
    if (!token.empty()) {
      for (const auto& line : systemLines_) EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
    // The registry would refuse the next round's setUp while this client is in place.
    Chronosphere::tearDown(registry_);
  }
}

TEST_F(ChronosphereTest, SpansWaitOnDiskWhileTheCollectorIsUnreachableAndGoFirstNextRun) {
  // A bound socket that never listens: connections to it are refused, and
  // no other process can take the port meanwhile.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0 from the zero initialisation, so the system picks a free one and getsockname
  // reads it back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length);
  const int deadPort = ntohs(address.sin_port);

  auto client = Chronosphere::setUp(registry_, collectorAt(deadPort), environment());
  for (const char* name : {"old.1", "old.2", "old.3"}) client->trace(name, {});
  loop_.advance(5s);
  EXPECT_EQ(storedRows(), 3);  // the failed upload was retryable: the batch went back
  Chronosphere::tearDown(registry_);     // flushes once more, fails again, keeps the spans
  EXPECT_EQ(storedRows(), 3);
  ::close(holder);

  devbackend::DevBackend backend({});
  ASSERT_TRUE(backend.start());
  // The second client opens the same database, because environment() names the same folder.
  client = Chronosphere::setUp(registry_, collectorAt(backend.port()), environment());
  client->trace("new", {});
  loop_.advance(5s);
  std::vector<std::string> names;
  for (const auto& s : receivedSpans(backend)) names.push_back(s.name());
  // The old spans ended at earlier virtual times, so they leave before the new one.
  EXPECT_EQ(names, (std::vector<std::string>{"old.1", "old.2", "old.3", "new"}));
  EXPECT_EQ(storedRows(), 0);
}

TEST_F(ChronosphereTest, OneClientPerAppAndNoOpAnswersAroundIt) {
  // Before any setUp the registry answers with a no-op client, never null, so callers need no
  // check.
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(registry_.shared().get()), nullptr);
  registry_.shared()->recordCounter("before", std::int64_t{1});  // does nothing, fails nothing

  auto config = collectorAt(1);
  config.spanExportOptions.isConsoleLoggingEnabled = true;
  config.spanExportOptions.isDiskCacheEnabled = false;
  auto first = Chronosphere::setUp(registry_, config, environment());
  auto processors = TelemetryProviders::registeredTracerProvider()->processors();
  ASSERT_EQ(processors.size(), 6u);
  // Console logging accounts for the sixth processor, placed last; with it switched off the count
  // below is 5.
  EXPECT_NE(dynamic_cast<SimpleSpanProcessor*>(processors.back().get()), nullptr);

  // Drops the lines of the first setUp so that the comparison below sees only what the second one
  // logs.
  systemLines_.clear();
  auto second = Chronosphere::setUp(registry_, collectorAt(1), environment());
  // The refused caller gets a no-op client, not the one in place; that one stays reachable through
  // the registry.
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(second.get()), nullptr);
  EXPECT_EQ(systemLines_, std::vector<std::string>{"Chronosphere is already set up."});
  EXPECT_EQ(registry_.shared(), first);
  EXPECT_EQ(TelemetryProviders::registeredTracerProvider()->processors().size(), 6u);  // nothing rebuilt

  Chronosphere::tearDown(registry_);
  EXPECT_NE(dynamic_cast<NoOpChronosphere*>(registry_.shared().get()), nullptr);
  config.spanExportOptions.isConsoleLoggingEnabled = false;
  Chronosphere::setUp(registry_, config, environment());
  EXPECT_EQ(TelemetryProviders::registeredTracerProvider()->processors().size(), 5u);
}

TEST_F(ChronosphereTest, AfterShutdownTheForegroundNeitherRotatesNorResynchronises) {
  auto config = collectorAt(1);
  config.spanExportOptions.isDiskCacheEnabled = false;
  // The cast to the concrete type gives access to parts(). Holding this pointer keeps the client,
  // and the session read below, alive past tearDown.
  auto client = std::dynamic_pointer_cast<Chronosphere>(Chronosphere::setUp(registry_, config, environment()));
  ASSERT_TRUE(client);
  const auto& sessions = *client->parts().sessionManager;
  center_.post(foundation::kApplicationWillResignActive);
  loop_.advance(301s);
  center_.post(foundation::kApplicationWillEnterForeground);
  // Delivers whatever the notification queued on the loop, without moving the clock.
  loop_.runUntilIdle();
  // One synchronisation came from setUp, the second from the return to the foreground after 301
  // seconds away.
  EXPECT_EQ(ntp_->syncs, 2);
  // Taken as the baseline for the comparison after tearDown.
  const SessionID rotated = sessions.sessionID();

  Chronosphere::tearDown(registry_);
  center_.post(foundation::kApplicationWillResignActive);
  // Longer than the 301 seconds that led to a resynchronisation above, so an unchanged count shows
  // that the client no longer reacts.
  loop_.advance(400s);
  center_.post(foundation::kApplicationWillEnterForeground);
  loop_.runUntilIdle();
  EXPECT_EQ(ntp_->syncs, 2);
  EXPECT_EQ(sessions.sessionID(), rotated);
}

}  // namespace
}  // namespace zorb::telemetry
