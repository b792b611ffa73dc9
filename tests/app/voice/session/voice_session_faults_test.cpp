// The voice session against a realtime voice peer on loopback that
// misbehaves, with the session's loop on virtual time: a close, a broken
// connection or a server that never answers ends the connection at once (or
// after the answer time-out, on the virtual clock) with its reason, and a
// server that sends reply audio far faster than it plays fills the playback
// queue only up to its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/voice/session/voice_manager.h"
#include "platform/foundation/base64.h"
#include "platform/websocket/web_socket_client.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Peer = std::shared_ptr<websocket::WebSocketPeer>;

// What the peer does with the client's events, on the server's thread.
using Script = std::function<void(const Peer& peer, const std::string& type)>;

// Throws on strings that are not valid UTF-8, so a script that wants to send such text has to
// write the JSON by hand.
std::string event(const nlohmann::json& body) { return body.dump(); }

// `seconds` of a quiet tone as one reply audio chunk.
std::string audioChunk(int seconds, int index) {
  std::string bytes;
  // One frame is two bytes, so a chunk of 10 seconds is 240000 frames or 480000 bytes before
  // base64.
  for (int i = 0; i < 24000 * seconds; ++i) {
    // A square wave with a period of 48 samples, which is 500 Hz at 24 kHz.
    const auto sample = static_cast<std::int16_t>((i % 48) < 24 ? 800 : -800);
    // Low byte first: -800 is 0xFCE0 and goes out as E0, then FC.
    bytes.push_back(static_cast<char>(sample & 0xff));
    bytes.push_back(static_cast<char>((sample >> 8) & 0xff));
  }
  return event({{"type", "response.audio.delta"},
                {"response_id", "r1"},
                {"rid", "rid-" + std::to_string(index)},
                {"delta", foundation::base64Encode(bytes)}});
}

// A test calls serve(), then make(), then starts the session. The script runs on the server's
// thread while the session runs on the test's thread inside pumpUntil(), so whatever both touch is
// atomic or under a mutex.
class VoiceSessionFaultsTest : public ::testing::Test {
 protected:
  void serve(Script script) {
    web = std::make_unique<devbackend::DevWebServer>();
    web->routeWebSocket("/realtime", [this, script](const devbackend::DevWebServer::Request&) {
      devbackend::DevWebServer::WebSocketAnswer answer;
      answer.accept = [this, script](Peer peer) {
        // The handlers are handed back for this same peer. A strong pointer inside them could keep
        // the peer alive through its own handlers.
        std::weak_ptr<websocket::WebSocketPeer> weak = peer;
        websocket::WebSocketPeer::Handlers handlers;
        handlers.onText = [weak, script](std::string text) {
          // Parsing without exceptions gives a discarded value for bad text. That is not an
          // object, so the script never sees it.
          auto j = nlohmann::json::parse(text, nullptr, false);
          if (auto p = weak.lock(); p && j.is_object()) script(p, j.value("type", ""));
        };
        handlers.onClosed = [this](std::uint16_t code, std::string) { peerClosed = code; };
        return handlers;
      };
      return answer;
    });
    ASSERT_TRUE(web->start(0));
  }

  void make() {
    VoiceManager::Services s;
    s.log = [this](std::string_view line, telemetry::LogLevel) {
      std::lock_guard lock(mutex);
      logs.emplace_back(line);
    };
    s.checkGate = [](std::string_view) { return true; };
    // The address is known only once the server listens, which is why serve() has to come before
    // make().
    const std::string url = web->webSocketURL("/realtime");
    s.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    s.socketFactory = websocket::WebSocketClient::factory({}, loop);
    s.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      devices.playbackWavPath = (dir / "played.wav").string();
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    s.supportsHaptics = false;
    voice = std::make_unique<VoiceManager>(loop, s);
  }

  // Serves the loop (its clock standing still) until `done` holds; false
  // after ten seconds of real time.
  bool pumpUntil(const std::function<bool()>& done) {
    // The limit is on the real clock because the loop's virtual one does not move here and would
    // never reach it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.runUntilIdle();
      // The sockets and the server work on real threads, so the test yields a little real time
      // between rounds.
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  std::size_t logged(const std::string& part) {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }
  // Length of the reply audio still waiting to play, at the device's 24000 frames a second: 240000
  // frames are 10 seconds.
  double queuedSeconds() {
    return static_cast<double>(voice->audio().speechSynthesizer().queuedFrames(ZorbSpeechSynthesizer::Node::player)) / 24000;
  }

  void TearDown() override {
    // The first test also calls TearDown() after each of its cases, so the framework's own call at
    // the end finds no session and must cope with that.
    if (voice) voice->endSession();
    // The session and the server are released by hand while the log, its mutex and peerClosed
    // still exist. Those members are declared later, so they would otherwise be destroyed before
    // the objects whose callbacks use them.
    voice.reset();
    web.reset();
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  foundation::testing::TempFolder dir;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<VoiceManager> voice;
  std::mutex mutex;
  std::vector<std::string> logs;
  std::atomic<int> peerClosed{0};
};

const std::string kReady = event({{"type", "session.updated"}});

// Each case ends the connection in its own way, and the session must report it with the clock
// standing still, so no time-out can be what found it. The close code is present only when the
// server sent one.
TEST_F(VoiceSessionFaultsTest, AnEndedConnectionIsReportedAtOnceWithItsReason) {
  static const struct {
    const char* name;
    Script script;
    std::optional<std::uint16_t> closeCode;
    const char* reason;
  } cases[] = {
      {"close 1011 once ready",
       [](const Peer& p, const std::string& type) {
         if (type != "session.update") return;
         p->sendText(kReady);
         // Code and text both end up in the reason, as "(1011 overloaded)". With an empty text, as
         // in the next case, only the code is shown.
         p->close(1011, "overloaded");
       },
       1011, "the voice server closed the connection (1011 overloaded)"},
      {"close in the middle of a reply",
       [](const Peer& p, const std::string& type) {
         if (type == "session.update") p->sendText(kReady);
         if (type != "response.create") return;
         p->sendText(event({{"type", "response.created"}, {"response", {{"id", "r1"}}}}));
         p->sendText(event({{"type", "response.audio_transcript.delta"}, {"response_id", "r1"}, {"delta", "Foxes"}}));
         p->close(1000, "");
       },
       1000, "the voice server closed the connection (1000)"},
      {"gone in the middle of a reply",
       [](const Peer& p, const std::string& type) {
         if (type == "session.update") p->sendText(kReady);
         if (type != "response.create") return;
         p->sendText(event({{"type", "response.created"}, {"response", {{"id", "r1"}}}}));
         // The peer goes without a close frame, so there is no code to report and the reason
         // speaks of a broken connection.
         p->drop();
       },
       std::nullopt, "the connection to the voice server broke"},
      {"text that is not UTF-8",
       [](const Peer& p, const std::string& type) {
         if (type != "session.update") return;
         p->sendText(kReady);
         // The bytes FF and FE never occur in UTF-8. The connection must fail on the client's
         // side, so no code from the server is expected.
         p->sendText("{\"type\":\"ping\",\"x\":\"\xff\xfe\"}");
       },
       std::nullopt, "not valid utf8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.script);
    make();
    voice->startSession();
    // A peer that closes at once may do so before the test looks.
    ASSERT_TRUE(
        pumpUntil([&] { return voice->status().isConnected().value() || voice->status().connectionLost().value(); }));
    // The typed message brings about the response.create that the two mid-reply scripts wait for.
    // In the other cases the connection may already be lost by now.
    voice->textMessages().sendTextMessage("what is a fox");
    ASSERT_TRUE(pumpUntil([&] { return voice->status().connectionLost().value().has_value(); }))
        << "the clock never moved";
    const auto lost = *voice->status().connectionLost().value();
    EXPECT_NE(lost.reason.find(c.reason), std::string::npos) << lost.reason;
    EXPECT_EQ(lost.closeCode, c.closeCode);
    EXPECT_FALSE(voice->status().isConnected().value());
    EXPECT_EQ(logged("Voice connection lost: "), 1u);
    TearDown();
    // The next case again expects exactly one "Voice connection lost" line.
    logs.clear();
  }
}

TEST_F(VoiceSessionFaultsTest, AServerThatNeverAnswersEndsTheConnectionAfterTheAnswerTimeOut) {
  std::atomic<int> updates{0};
  serve([&](const Peer&, const std::string& type) {
    if (type == "session.update") ++updates;
  });
  make();
  voice->startSession();
  // The clock moves only after the server has the session.update, so what is timed is the wait for
  // its answer.
  ASSERT_TRUE(pumpUntil([&] { return updates.load() == 1; }));
  // The time-out is approached from both sides: one second before it nothing is lost, and the last
  // second ends the connection.
  loop.advance(VoiceConnection::kServerAnswerTimeout - 1s);
  EXPECT_FALSE(voice->status().connectionLost().value());
  loop.advance(1s);
  ASSERT_TRUE(voice->status().connectionLost().value());
  EXPECT_EQ(voice->status().connectionLost().value()->reason, "the voice server did not answer in 15 seconds");
  // The session lets the connection go: the peer sees it closed.
  EXPECT_TRUE(pumpUntil([&] { return peerClosed.load() == websocket::kCloseNormal; }));
  EXPECT_EQ(updates.load(), 1) << "no new connection was made";
}

TEST_F(VoiceSessionFaultsTest, ReplyAudioPastThePlaybackBoundIsDroppedWithOneLogLine) {
  constexpr int kChunkSeconds = 10;
  // Enough chunks to pass the bound by more than 90 seconds. If the bound were 300 seconds, this
  // would be 40 chunks or 400 seconds.
  const int chunks = static_cast<int>(VoiceReplyPlayback::kMaxQueuedReplySeconds) / kChunkSeconds + 10;
  Peer peer;
  std::mutex peerMutex;
  serve([&](const Peer& p, const std::string& type) {
    if (type == "session.update") p->sendText(kReady);
    if (type != "response.create") return;
    {
      // The peer is stored on the server's thread and used further down on the test's thread.
      std::lock_guard lock(peerMutex);
      peer = p;
    }
    p->sendText(event({{"type", "response.created"}, {"response", {{"id", "r1"}}}}));
    for (int i = 0; i < chunks; ++i) p->sendText(audioChunk(kChunkSeconds, i));
    p->sendText(event({{"type", "response.audio.done"}, {"response_id", "r1"}}));
  });
  make();
  voice->startSession();
  ASSERT_TRUE(pumpUntil([&] { return voice->status().isConnected().value(); }));
  voice->textMessages().sendTextMessage("tell me everything");
  // The done event follows all the chunks on the same connection, so once it is logged each chunk
  // has been either queued or dropped.
  ASSERT_TRUE(pumpUntil([&] { return logged("realtimeEvent: response_audio_done") == 1; }));

  // Full up to the bound, no further, and said once.
  EXPECT_LE(queuedSeconds(), VoiceReplyPlayback::kMaxQueuedReplySeconds);
  // The clock stands still, so nothing has played yet. Less than one chunk of room may be left, or
  // the next chunk would have fitted.
  EXPECT_GT(queuedSeconds(), VoiceReplyPlayback::kMaxQueuedReplySeconds - kChunkSeconds);
  EXPECT_EQ(logged("Dropping reply audio"), 1u);

  // Once some has played, audio is taken again.
  loop.advance(std::chrono::seconds(2 * kChunkSeconds));
  const double played = queuedSeconds();
  EXPECT_LE(played, VoiceReplyPlayback::kMaxQueuedReplySeconds - kChunkSeconds);
  {
    std::lock_guard lock(peerMutex);
    peer->sendText(audioChunk(kChunkSeconds, chunks));
  }
  ASSERT_TRUE(pumpUntil([&] { return queuedSeconds() > played; }));
  // The new chunk is taken whole, and exactly its ten seconds are added because the clock did not
  // move while waiting.
  EXPECT_DOUBLE_EQ(queuedSeconds(), played + kChunkSeconds);
}

}  // namespace
}  // namespace zorb::voice
