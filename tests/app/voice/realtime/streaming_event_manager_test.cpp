// The realtime websocket client on the virtual clock with scripted sockets:
// connecting, the events it emits, back-off and the final attempt, the
// limiter's refusal, disconnecting at every stage, and the connecting watchdog.
#include "app/voice/realtime/streaming_event_manager.h"

#include <gtest/gtest.h>

#include "platform/websocket/scripted_web_socket.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using websocket::ScriptedWebSockets;
using websocket::WebSocketError;
using websocket::WebSocketEvent;
using Event = StreamingEventManager::Event;

struct LoggedEvent {
  std::string name;
  telemetry::AnalyticsProperties properties;
};

class StreamingEventManagerTest : public ::testing::Test {
 protected:
  StreamingEventManagerTest() : loop(clock), manager(loop, services(), sockets.factory()) {
    subscription = manager.eventSubject().sink([this](const Event& e) { events.push_back(e); });
    manager.setWebsocketRequest(websocket::WebSocketRequest{.url = "wss://voice.example/realtime?model=orda&client=oai"});
    manager.setMaxRetries(20);
  }

  StreamingEventManager::Services services() {
    StreamingEventManager::Services s;
    s.log = [this](std::string_view line, telemetry::LogLevel) { logs.emplace_back(line); };
    s.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                        const telemetry::Trackers& trackers) {
      EXPECT_EQ(trackers, telemetry::allTrackers());
      analytics.push_back({name, properties.value_or(telemetry::AnalyticsProperties{})});
    };
    return s;
  }

  void connect(std::optional<std::string> conversation = std::nullopt, std::optional<std::string> companion = std::nullopt) {
    manager.connect(std::move(conversation), std::move(companion));
    loop.runUntilIdle();
  }
  void deliver(WebSocketEvent::Value value) {
    sockets.latest()->deliver(std::move(value));
    loop.runUntilIdle();
  }
  void fail(std::optional<WebSocketError> error = WebSocketError::network(WebSocketError::NetworkKind::posix, 61, "refused")) {
    deliver(WebSocketEvent::Failed{std::move(error)});
  }
  std::vector<Event> take() { return std::exchange(events, {}); }
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& e : events) {
      if (auto* v = e.get<T>()) out.push_back(*v);
    }
    return out;
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop;
  ScriptedWebSockets sockets;
  std::vector<std::string> logs;
  std::vector<LoggedEvent> analytics;
  StreamingEventManager manager;
  std::vector<Event> events;
  runtime::Cancellable subscription;
};

TEST_F(StreamingEventManagerTest, ConnectWithoutARequestOnlyLogs) {
  manager.setWebsocketRequest(std::nullopt);
  connect();
  EXPECT_EQ(logs, (std::vector<std::string>{"Creating the web socket"}));
  EXPECT_EQ(sockets.count(), 0u);
  clock.advance(30s);
  loop.runUntilIdle();
  EXPECT_TRUE(analytics.empty());
}

TEST_F(StreamingEventManagerTest, IdsAreAddedToTheQueryOnlyWhenAskedFor) {
  static const struct {
    std::optional<bool> reconnectWithIds;
    std::optional<std::string> conversation;
    std::optional<std::string> companion;
    const char* url;
  } cases[] = {
      {std::nullopt, "c1", "ani", "wss://voice.example/realtime?model=orda&client=oai"},
      {false, "c1", "ani", "wss://voice.example/realtime?model=orda&client=oai"},
      {true, std::nullopt, "ani", "wss://voice.example/realtime?model=orda&client=oai&companion_id=ani"},
      {true, "c 1", std::nullopt, "wss://voice.example/realtime?model=orda&client=oai&conversation_id=c%201"},
      {true, "c1", "ani", "wss://voice.example/realtime?model=orda&client=oai&conversation_id=c1&companion_id=ani"},
  };
  for (const auto& c : cases) {
    manager.setReconnectWithConversationId(c.reconnectWithIds);
    connect(c.conversation, c.companion);
    EXPECT_EQ(sockets.latest()->request.url, c.url);
    EXPECT_EQ(sockets.latest()->connects, 1);
  }
  // The stored request never changes.
  EXPECT_EQ(manager.websocketRequest()->url, "wss://voice.example/realtime?model=orda&client=oai");
  EXPECT_EQ((std::vector<std::string>{logs[0], logs[1]}),
            (std::vector<std::string>{"Creating the web socket", "Called connect web socket"}));
}

TEST_F(StreamingEventManagerTest, OpenAndCloseAreReportedAndTheCloseReleasesTheSocket) {
  connect();
  deliver(WebSocketEvent::Connected{});
  EXPECT_EQ(manager.socketState(), StreamingEventManager::WebsocketState::connected);
  deliver(WebSocketEvent::Ping{"p"});
  deliver(WebSocketEvent::Disconnected{"going away", 1001});
  EXPECT_EQ(take(), (std::vector<Event>{{Event::Connected{0}}, {Event::Disconnected{"going away", 1001}}}));
  EXPECT_EQ(manager.socketState(), StreamingEventManager::WebsocketState::disconnected);
  EXPECT_FALSE(manager.hasSocket());
  EXPECT_EQ(logs.back(), "Websocket disconnected: going away with code: 1001");
}

TEST_F(StreamingEventManagerTest, FramesThatDecodeAreEmittedAndOthersDroppedSilently) {
  connect();
  deliver(WebSocketEvent::Connected{});
  take();
  const std::size_t logLines = logs.size();
  deliver(WebSocketEvent::Text{R"({"type":"session.updated"})"});
  deliver(WebSocketEvent::Binary{R"({"type":"ping","timestamp":5})"});
  for (const char* bad : {R"({"type":"session.unknown"})", R"(["not","an","object"])", "{", R"({"timestamp":"5"})",
                          "\xff\xfe"}) {
    deliver(WebSocketEvent::Text{bad});
  }
  const auto received = all<Event::Received>();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].event.type, RealtimeEvent::EventType::session_updated);
  EXPECT_EQ(received[1].event.timestamp, 5);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(logs.size(), logLines);
}

TEST_F(StreamingEventManagerTest, FailedAttemptsBackOffUntilTheFinalOne) {
  connect();
  const double expected[] = {1.0, 1.2, 1.44, 1.728};
  for (int attempt = 1; attempt <= 20; ++attempt) {
    manager.retryRateLimiter().reset();  // the limiter has its own test
    fail();
    const auto errors = all<Event::ConnectionError>();
    ASSERT_EQ(errors.size(), 1u) << attempt;
    EXPECT_EQ(errors[0].retries, attempt);
    EXPECT_EQ(errors[0].isFinal, attempt == 20);
    take();
    const double delay = std::pow(1.2, attempt - 1);
    if (attempt <= 4) {
      EXPECT_NEAR(delay, expected[attempt - 1], 1e-12);
    }
    clock.advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay)) - 1ms);
    loop.runUntilIdle();
    EXPECT_EQ(sockets.latest()->connects, attempt) << "too early";
    loop.advance(1ms);
    EXPECT_EQ(sockets.latest()->connects, attempt + 1);
  }
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Reconnecting in 1.0 seconds..."), logs.end());
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Reconnecting in 1.2 seconds..."), logs.end());
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Reconnecting in 1.44 seconds..."), logs.end());
  EXPECT_NE(std::find(logs.begin(), logs.end(), "Reconnecting in 1.7279999999999998 seconds..."), logs.end());
  manager.retryRateLimiter().reset();
  fail();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(manager.reconnectAttempts(), 20);
}

TEST_F(StreamingEventManagerTest, WithoutRetriesAFailureIsNotRetried) {
  manager.setMaxRetries(0);
  connect();
  fail();
  loop.advance(60s);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sockets.latest()->connects, 1);
}

TEST_F(StreamingEventManagerTest, TheSeventhStartInAMinuteIsRefused) {
  connect();
  for (int i = 1; i <= 6; ++i) {
    fail();
    loop.advance(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(std::pow(1.2, i - 1))));
  }
  EXPECT_EQ(all<Event::ConnectionError>().size(), 6u);
  EXPECT_EQ(sockets.latest()->connects, 7);
  take();
  fail();
  loop.advance(40s);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sockets.latest()->connects, 7);
  EXPECT_FALSE(manager.isReconnecting());
  // Once the first start is a minute old, a failure is retried again.
  loop.advance(20s);
  fail();
  EXPECT_EQ(all<Event::ConnectionError>().size(), 1u);
}

TEST_F(StreamingEventManagerTest, DisconnectCancelsAPendingReconnect) {
  connect();
  fail();
  ASSERT_TRUE(manager.isReconnecting());
  manager.disconnect();
  loop.advance(5s);
  EXPECT_EQ(sockets.latest()->connects, 1);
  EXPECT_EQ(sockets.latest()->closes, (std::vector<std::pair<std::uint16_t, std::string>>{{1000, ""}}));
  EXPECT_EQ(logs.back(), "disconnecting websocket");
}

TEST_F(StreamingEventManagerTest, AnErrorAfterDisconnectDoesNotBringTheConversationBack) {
  connect();
  manager.disconnect();
  loop.runUntilIdle();
  fail();
  loop.advance(60s);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sockets.latest()->connects, 1);
  // The next connect is retried as usual.
  connect();
  fail();
  EXPECT_EQ(all<Event::ConnectionError>().size(), 1u);
}

TEST_F(StreamingEventManagerTest, DisconnectRightAfterConnectOpensNothing) {
  manager.connect(std::nullopt, std::nullopt);
  manager.disconnect();
  loop.advance(20s);
  EXPECT_EQ(sockets.count(), 0u);
  EXPECT_TRUE(analytics.empty());
}

TEST_F(StreamingEventManagerTest, APeerCloseLeavesAPendingReconnectNoSocket) {
  connect();
  fail();
  deliver(WebSocketEvent::Disconnected{"", 1006});
  auto record = sockets.latest();
  loop.advance(5s);
  EXPECT_EQ(record->connects, 1);
  EXPECT_FALSE(manager.hasSocket());
}

TEST_F(StreamingEventManagerTest, AnErrorOnAnOpenConnectionIsOnlyReported) {
  connect();
  deliver(WebSocketEvent::Connected{});
  take();
  fail(std::nullopt);
  const auto errors = all<Event::StreamingError>();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].error.message, "Unknown websocket error");
  EXPECT_EQ(logs.back(), "Websocket error: Unknown websocket error");
  EXPECT_EQ(manager.socketState(), StreamingEventManager::WebsocketState::disconnected);
  loop.advance(60s);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(sockets.latest()->connects, 1);
}

TEST_F(StreamingEventManagerTest, AConnectionReportsTheReconnectsBeforeItAndStartsCountingAgain) {
  connect();
  for (int i = 0; i < 3; ++i) {
    fail();
    loop.advance(5s);
  }
  take();
  deliver(WebSocketEvent::Connected{});
  EXPECT_EQ(take(), (std::vector<Event>{{Event::Connected{3}}}));
  EXPECT_EQ(manager.reconnectAttempts(), 0);
}

TEST_F(StreamingEventManagerTest, AListenerThatClearsReconnectingCancelsTheReconnect) {
  auto rateLimited = manager.eventSubject().sink([this](const Event& e) {
    if (e.get<Event::ConnectionError>()) manager.setIsReconnecting(false);
  });
  connect();
  fail(WebSocketError::upgradeRefused(429, {{"Retry-After", "30"}}));
  loop.advance(10s);
  EXPECT_EQ(all<Event::ConnectionError>().size(), 1u);
  EXPECT_EQ(sockets.latest()->connects, 1);
}

TEST_F(StreamingEventManagerTest, TheConnectingWatchdogReportsAnAttemptThatHangs) {
  connect("conv-1");
  fail();
  loop.advance(9s);
  EXPECT_TRUE(analytics.empty());
  loop.advance(1s);
  ASSERT_EQ(analytics.size(), 1u);
  EXPECT_EQ(analytics[0].name, "voice_mode_stuck_at_connecting");
  EXPECT_EQ(analytics[0].properties.at("conversation_id"), telemetry::AnalyticsValue(std::string("conv-1")));
  EXPECT_EQ(analytics[0].properties.at("companion_id"), telemetry::AnalyticsValue(telemetry::AnalyticsNull{}));

  // A connection that opens in time stops it.
  connect();
  deliver(WebSocketEvent::Connected{});
  loop.advance(30s);
  EXPECT_EQ(analytics.size(), 1u);
}

TEST_F(StreamingEventManagerTest, AConnectWhileASocketIsHeldClosesThatOneFirst) {
  connect();
  deliver(WebSocketEvent::Connected{});
  auto first = sockets.latest();
  connect();
  EXPECT_EQ(first->closes, (std::vector<std::pair<std::uint16_t, std::string>>{{1000, ""}}));
  EXPECT_FALSE(first->alive);
  EXPECT_EQ(sockets.count(), 2u);
  // The old socket's late events reach nobody.
  EXPECT_FALSE(first->deliver(WebSocketEvent::Disconnected{"", 1000}));
}

TEST_F(StreamingEventManagerTest, SendWritesOneTextFrameOrLogsWhatCannotBeEncoded) {
  RealtimeEvent event = RealtimeEvent::create(RealtimeEvent::EventType::response_create, clock);
  manager.send(event);  // no socket: nothing happens
  loop.runUntilIdle();
  connect();
  deliver(WebSocketEvent::Connected{});
  manager.send(event);
  loop.runUntilIdle();
  ASSERT_EQ(sockets.latest()->written.size(), 1u);
  EXPECT_EQ(decodeRealtimeEvent(sockets.latest()->written[0]).value(), event);

  // An event made without a time is stamped as it goes out.
  RealtimeEvent unstamped;
  unstamped.type = RealtimeEvent::EventType::response_create;
  clock.advance(5s);
  manager.send(unstamped);
  loop.runUntilIdle();
  ASSERT_EQ(sockets.latest()->written.size(), 2u);
  EXPECT_EQ(decodeRealtimeEvent(sockets.latest()->written[1])->timestamp, *event.timestamp + 5000);

  RealtimeEvent bad;
  bad.start_time = std::nan("");
  manager.send(bad);
  loop.runUntilIdle();
  EXPECT_EQ(sockets.latest()->written.size(), 2u);
  EXPECT_EQ(logs.back(), "Failed to encode VoiceChatMessage");
}

}  // namespace
}  // namespace zorb::voice
