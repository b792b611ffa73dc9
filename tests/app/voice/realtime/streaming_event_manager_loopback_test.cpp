// The realtime websocket client over real sockets against the development
// backend's voice peer: events both ways, a drop in the middle of a reply,
// refused upgrades, and TLS with and without the development certificate.
#include <gtest/gtest.h>

#include "app/voice/realtime/streaming_event_manager.h"
#include "platform/websocket/web_socket_client.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/reply_text.h"
#include "tools/devbackend/self_signed_certificate.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Event = StreamingEventManager::Event;
using websocket::WebSocketError;

class StreamingEventManagerLoopbackTest : public ::testing::Test {
 protected:
  void serve(devbackend::RealtimeVoicePeer::Options options = {}, bool tls = false) {
    backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    options.frameInterval = 2ms;
    options.pingInterval = 200ms;
    peer = backend->makeRealtimeVoicePeer(options);
    web = std::make_unique<devbackend::DevWebServer>();
    peer->serveOn(*web);
    std::optional<devbackend::DevWebServer::TlsIdentity> identity;
    if (tls) {
      auto cert = devbackend::makeSelfSignedCertificate();
      ASSERT_TRUE(cert);
      certificate = cert->certificatePem;
      identity = devbackend::DevWebServer::TlsIdentity{cert->certificatePem, cert->privateKeyPem};
    }
    ASSERT_TRUE(web->start(0, identity));
  }

  void makeManager(websocket::WebSocketClient::Options socketOptions = {}) {
    manager = std::make_unique<StreamingEventManager>(
        loop, StreamingEventManager::Services{.log = [](std::string_view, telemetry::LogLevel) {}},
        websocket::WebSocketClient::factory(std::move(socketOptions), loop));
    subscription = manager->eventSubject().sink([this](const Event& e) { events.push_back(e); });
    manager->setWebsocketRequest(websocket::WebSocketRequest{.url = web->webSocketURL("/realtime") + "?model=orda&client=oai"});
    manager->setMaxRetries(20);
  }

  void TearDown() override {
    subscription.cancel();
    manager.reset();
    web.reset();
    peer.reset();
    backend.reset();
  }

  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    if (done()) return true;
    auto poll = loop.scheduleTimer(2ms, true, [&] {
      if (done()) loop.stop();
    });
    auto deadline = loop.scheduleTimer(timeout, false, [&] { loop.stop(); });
    loop.run();
    return done();
  }
  template <class T>
  std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& e : events) {
      if (auto* v = e.get<T>()) out.push_back(*v);
    }
    return out;
  }
  std::vector<RealtimeEvent> received(RealtimeEvent::EventType type) const {
    std::vector<RealtimeEvent> out;
    for (const auto& r : all<Event::Received>()) {
      if (r.event.type == type) out.push_back(r.event);
    }
    return out;
  }
  void sendTypedTurn(const std::string& text) {
    RealtimeEvent item = RealtimeEvent::create(RealtimeEvent::EventType::conversation_item_create, loop.clock());
    item.item = RealtimeItem{.type = RealtimeItem::ItemType::MESSAGE,
                             .content = std::vector<RealtimeContent>{{.type = RealtimeContent::InputType::TEXT, .text = text}}};
    manager->send(item);
    manager->send(RealtimeEvent::create(RealtimeEvent::EventType::response_create, loop.clock()));
  }

  runtime::MainLoop loop;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<StreamingEventManager> manager;
  runtime::Cancellable subscription;
  std::vector<Event> events;
  std::string certificate;
};

TEST_F(StreamingEventManagerLoopbackTest, EventsTravelBothWays) {
  serve();
  makeManager();
  manager->connect("conv-9", std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::Connected>().empty(); }));
  RealtimeEvent update = RealtimeEvent::create(RealtimeEvent::EventType::session_update, loop.clock());
  update.session = RealtimeSession{.voice = "ara", .keep_context = false};
  manager->send(update);
  sendTypedTurn("hello over the wire");
  ASSERT_TRUE(runUntil([&] { return !received(RealtimeEvent::EventType::response_done).empty(); }));

  EXPECT_EQ(all<Event::Connected>()[0].retries, 0);
  EXPECT_EQ(received(RealtimeEvent::EventType::session_updated).size(), 1u);
  EXPECT_EQ(received(RealtimeEvent::EventType::conversation_created).at(0).conversation->id, "voice-1");
  std::string transcript;
  for (const auto& d : received(RealtimeEvent::EventType::response_audio_transcript_delta)) {
    ASSERT_TRUE(d.delta->stringValue());
    transcript += *d.delta->stringValue();
  }
  EXPECT_EQ(transcript, devbackend::replyText("hello over the wire"));
  const auto audio = received(RealtimeEvent::EventType::response_audio_delta);
  ASSERT_FALSE(audio.empty());
  for (const auto& a : audio) EXPECT_TRUE(a.delta->dataValue());
  EXPECT_EQ(received(RealtimeEvent::EventType::response_zorb_output).at(0).follow_ups->size(), 3u);

  // A ping from the peer, answered with the app's pong.
  ASSERT_TRUE(runUntil([&] { return !received(RealtimeEvent::EventType::ping).empty(); }));
  RealtimeEvent pong = RealtimeEvent::create(RealtimeEvent::EventType::pong, loop.clock());
  pong.ping_timestamp = received(RealtimeEvent::EventType::ping)[0].timestamp;
  manager->send(pong);
  ASSERT_TRUE(runUntil([&] {
    const auto connections = peer->connections();
    return !connections.empty() && !connections[0].pongs.empty();
  }));

  const auto record = peer->connections().at(0);
  EXPECT_EQ(record.transcripts, (std::vector<std::string>{"hello over the wire"}));
  const auto& first = record.received.at(0);
  EXPECT_NE(first.find("\"session.update\""), std::string::npos);
  EXPECT_NE(first.find("\"turn_detection\":{\"type\":\"server_vad\"}"), std::string::npos);

  manager->disconnect();
  ASSERT_TRUE(runUntil([&] { return !all<Event::Disconnected>().empty(); }));
  EXPECT_EQ(all<Event::Disconnected>()[0].code, 1000);
}

TEST_F(StreamingEventManagerLoopbackTest, ADropInTheMiddleOfAReplyIsAStreamingErrorWithoutReconnect) {
  serve({.faults = {.dropMidReply = true}});
  makeManager();
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::Connected>().empty(); }));
  sendTypedTurn("hello");
  ASSERT_TRUE(runUntil([&] { return !all<Event::StreamingError>().empty(); }));
  EXPECT_EQ(all<Event::StreamingError>()[0].error.kind, WebSocketError::Kind::network);
  EXPECT_TRUE(received(RealtimeEvent::EventType::response_done).empty());
  runUntil([] { return false; }, 1500ms);
  EXPECT_TRUE(all<Event::ConnectionError>().empty());
  EXPECT_EQ(peer->connections().size(), 1u);
}

TEST_F(StreamingEventManagerLoopbackTest, ARateLimitedUpgradeCarriesItsStatusAndHeaders) {
  serve({.faults = {.refuseRateLimited = true}});
  makeManager();
  // The voice session's answer to 429: no reconnect.
  auto stop = manager->eventSubject().sink([this](const Event& e) {
    if (auto* error = e.get<Event::ConnectionError>(); error && error->error.httpStatus == 429) manager->setIsReconnecting(false);
  });
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::ConnectionError>().empty(); }));
  const auto error = all<Event::ConnectionError>()[0];
  EXPECT_EQ(error.error.kind, WebSocketError::Kind::upgrade);
  EXPECT_EQ(error.error.httpStatus, 429);
  EXPECT_EQ(error.retries, 1);
  const auto& headers = error.error.headers;
  EXPECT_NE(std::find(headers.begin(), headers.end(), std::pair<std::string, std::string>{"Retry-After", "30"}), headers.end());
  runUntil([] { return false; }, 1500ms);
  EXPECT_EQ(all<Event::ConnectionError>().size(), 1u);
}

TEST_F(StreamingEventManagerLoopbackTest, RefusedStartsAreRetriedUntilOneSucceeds) {
  serve({.faults = {.refuseUnavailable = true}});
  makeManager();
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return all<Event::ConnectionError>().size() == 2; }));
  EXPECT_EQ(all<Event::ConnectionError>()[0].error.httpStatus, 503);
  peer->setFaults({});
  ASSERT_TRUE(runUntil([&] { return !all<Event::Connected>().empty(); }));
  EXPECT_EQ(all<Event::Connected>()[0].retries, 2);
}

TEST_F(StreamingEventManagerLoopbackTest, AnUntrustedCertificateIsRefused) {
  serve({}, true);
  makeManager();
  manager->setMaxRetries(1);
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::ConnectionError>().empty(); }));
  const auto error = all<Event::ConnectionError>()[0].error;
  EXPECT_EQ(error.kind, WebSocketError::Kind::network);
  EXPECT_EQ(error.networkKind, WebSocketError::NetworkKind::tls);
  EXPECT_TRUE(all<Event::Connected>().empty());
  EXPECT_TRUE(peer->connections().empty());
}

TEST_F(StreamingEventManagerLoopbackTest, WssWorksWithTheDevelopmentCertificate) {
  serve({}, true);
  makeManager({.trustedCertificatePem = certificate});
  EXPECT_EQ(manager->websocketRequest()->url.rfind("wss://", 0), 0u);
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::Connected>().empty(); }));
  manager->send(RealtimeEvent::create(RealtimeEvent::EventType::session_update, loop.clock()));
  ASSERT_TRUE(runUntil([&] { return !received(RealtimeEvent::EventType::session_updated).empty(); }));
}

TEST_F(StreamingEventManagerLoopbackTest, AUrlThatDoesNotParseFailsWithAClearError) {
  serve();
  makeManager();
  manager->setWebsocketRequest(websocket::WebSocketRequest{.url = "wss://voice example/realtime"});
  manager->setMaxRetries(1);
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::ConnectionError>().empty(); }));
  const auto error = all<Event::ConnectionError>()[0].error;
  EXPECT_EQ(error.kind, WebSocketError::Kind::other);
  EXPECT_NE(error.message.find("does not parse"), std::string::npos) << error.message;
  EXPECT_TRUE(all<Event::ConnectionError>()[0].isFinal);
}

TEST_F(StreamingEventManagerLoopbackTest, APolicyCloseAfterConnectingIsReported) {
  serve({.faults = {.closePolicyAfterConnect = true}});
  makeManager();
  manager->connect(std::nullopt, std::nullopt);
  ASSERT_TRUE(runUntil([&] { return !all<Event::Disconnected>().empty(); }));
  EXPECT_EQ(all<Event::Disconnected>()[0].code, 1008);
  EXPECT_FALSE(manager->hasSocket());
}

}  // namespace
}  // namespace zorb::voice
