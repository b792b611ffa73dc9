// The voice session over real sockets against the development backend's
// realtime voice peer, on the real clock: a spoken turn (a tone the peer
// hears as speech, with its transcript hook), a typed turn, and the refusals
// (rate limit on the upgrade, a policy close, an unavailable server that
// comes back).
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/cards/card_parsers.h"
#include "app/voice/camera/camera_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/foundation/base64.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/websocket/web_socket_client.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/reply_text.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;

// A loud 0.8 s tone at 24 kHz the peer takes for speech.
std::vector<float> tone() {
  std::vector<float> samples;
  // 19200 samples of a 300 Hz sine, 80 samples to a cycle, with a peak of 0.25.
  for (int i = 0; i < 24000 * 0.8; ++i) samples.push_back(0.25f * static_cast<float>(std::sin(2 * M_PI * 300 * i / 24000.0)));
  return samples;
}

// Silence, the tone, then silence, at 24 kHz.
audio::SharedPcmBuffer spokenTurn() {
  // 7200 samples of silence, 19200 of tone and 24000 of silence again make 50400 samples, or 2.1
  // seconds. The closing second of silence lets the speech come to an end.
  std::vector<float> samples(static_cast<std::size_t>(24000 * 0.3), 0.0f);
  const auto spoken = tone();
  samples.insert(samples.end(), spoken.begin(), spoken.end());
  samples.resize(samples.size() + 24000, 0.0f);
  return audio::PcmBuffer::mono(24000, samples);
}

// The backend makes the peer, the peer is served by the web server, and the session connects to it
// through a real socket. Tests call serve() before make(), which needs the server's address, and
// wait with runUntil(), which runs the loop on the real clock.
class VoiceSessionLoopbackTest : public ::testing::Test {
 protected:
  void serve(devbackend::RealtimeVoicePeer::Options options = {}) {
    backend = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    // Frequent pings let a test see a pong from the client soon, without a long wait.
    options.pingInterval = 300ms;
    peer = backend->makeRealtimeVoicePeer(options);
    web = std::make_unique<devbackend::DevWebServer>();
    peer->serveOn(*web);
    ASSERT_TRUE(web->start(0));
  }

  void make(bool speak) {
    VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    // Only the names of the events are kept, in order, for count().
    s.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>&,
                        const telemetry::Trackers&) { events.push_back(name); };
    s.checkGate = [](std::string_view) { return true; };
    const std::string url = web->webSocketURL("/realtime");
    s.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    s.socketFactory = websocket::WebSocketClient::factory({}, loop);
    s.makeAudioEngine = [this, speak] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      devices.playbackWavPath = (dir / "played.wav").string();
      // With speak set, the virtual microphone plays the prepared turn. Otherwise no speech is fed
      // in and the test types its messages.
      if (speak) {
        devices.capture.kind = audio::CaptureSource::Kind::samples;
        devices.capture.format = {24000, 1};
        devices.capture.samples = spokenTurn();
      }
      auto engine = std::make_unique<audio::AudioEngine>(loop, devices);
      // The session takes ownership of the engine. The plain pointer lets a test speak into the
      // microphone later, and must not be used once the session is gone.
      audioEngine = engine.get();
      return engine;
    };
    s.parseCard = [this](const std::string& json) { return cards::sharedZorbCardDecoder()->fromJSONString(json, models::Date::now(loop.clock())); };
    s.supportsHaptics = false;
    s.hasMainViewModel = true;
    s.closeAudioMode = [this] { ++closedAudioMode; };
    voice = std::make_unique<VoiceManager>(loop, s);
    subscription = voice->messageChannels().receivedZorbMessagePublisher().sink([this](const ZorbSpeechMessage& m) {
      // A reply counts as finished only if its playback is also done when the message arrives, so
      // waiting on this list waits for the audio too.
      if (m.isFinished && voice->status().playbackDone().value()) finished.push_back(m.text);
    });
    heard = voice->messageChannels().sentUserMessagePublisher().sink(
        [this](const ZorbSpeechMessage& m) { users.push_back(m.text); });
  }

  void TearDown() override {
    // The subscriptions go first because their callbacks use the session and the lists. The client
    // is then released before the server, the peer and the backend it talks to.
    subscription.cancel();
    heard.cancel();
    voice.reset();
    web.reset();
    peer.reset();
    backend.reset();
  }

  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    // A condition that already holds returns at once, without running the loop.
    if (done()) return true;
    // The loop blocks while it runs, so a repeating timer looks at the condition every 5 ms and
    // stops the loop once it holds.
    auto poll = loop.scheduleTimer(5ms, true, [&] {
      if (done()) loop.stop();
    });
    auto deadline = loop.scheduleTimer(timeout, false, [&] { loop.stop(); });
    loop.run();
    // The loop may have stopped for either timer, so the condition is asked again. It is false
    // after a plain time-out.
    return done();
  }
  std::size_t count(const std::string& name) const { return static_cast<std::size_t>(std::count(events.begin(), events.end(), name)); }
  // Frames the peer received of one type.
  std::vector<nlohmann::json> received(const std::string& type) const {
    // Frames are gathered over every connection the peer lists, and text that does not parse is
    // passed over.
    std::vector<nlohmann::json> out;
    for (const auto& c : peer->connections()) {
      for (const auto& frame : c.received) {
        auto j = nlohmann::json::parse(frame, nullptr, false);
        if (j.is_object() && j.value("type", "") == type) out.push_back(j);
      }
    }
    return out;
  }

  // Declared first, so the loop is destroyed after everything that was built on it.
  runtime::MainLoop loop;
  foundation::testing::TempFolder dir;
  std::unique_ptr<devbackend::DevBackend> backend;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer;
  std::unique_ptr<devbackend::DevWebServer> web;
  std::unique_ptr<VoiceManager> voice;
  audio::AudioEngine* audioEngine = nullptr;  // the session's, while it lives
  runtime::Cancellable subscription;
  runtime::Cancellable heard;
  std::vector<std::string> events;
  std::vector<std::string> finished;
  std::vector<std::string> users;
  int closedAudioMode = 0;
};

// A camera that is always authorized and gives the same four bytes as each frame, so the test
// depends on the session's switch and not on real filming.
class StillCamera : public VoiceCamera {
 public:
  Authorization authorization() const override { return Authorization::authorized; }
  void presentPermissionSheet() override {}
  void setCameraRunning(bool) override {}
  std::optional<foundation::Data> lastFrame() const override { return foundation::Data{0xFF, 0xD8, 0xFF, 0xD9}; }
};

TEST_F(VoiceSessionLoopbackTest, SpokenTurnIsHeardAnsweredPlayedAndAcknowledged) {
  serve();
  // The peer is given the words to hear in the tone, and its reply is worked out from them, so the
  // expected answer is known in advance.
  peer->setNextTranscript("what is a fox");
  make(true);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return !finished.empty(); }, 30s));
  EXPECT_EQ(finished[0], devbackend::replyText("what is a fox"));
  ASSERT_FALSE(users.empty());
  EXPECT_EQ(users.back(), "what is a fox");
  EXPECT_TRUE(voice->conversationId().has_value());
  // One acknowledgement for every audio chunk the peer sent, each once the
  // chunk has played (the last may come after the peer's pong).
  ASSERT_TRUE(runUntil([&] { return !received("pong").empty(); }, 5s));
  const auto connections = peer->connections();
  ASSERT_EQ(connections.size(), 1u);
  // What the peer says it sent sets the expected number. It is not fixed here, because it depends
  // on the length of the reply.
  const auto audioChunks = std::count(connections[0].sentTypes.begin(), connections[0].sentTypes.end(), "response.audio.delta");
  const auto acknowledged = [&] { return static_cast<long>(received("response.audio.delta.playback_completed").size()); };
  // The result is not needed: the comparison below fails both when acknowledgements are missing
  // and when there are too many.
  runUntil([&] { return acknowledged() >= audioChunks; }, 5s);
  EXPECT_EQ(acknowledged(), audioChunks);
  EXPECT_FALSE(received("input_audio_buffer.append").empty());
  voice->endSession();
  EXPECT_EQ(count("voice_mode_ended"), 1u);
}

// The prepared turn starts a reply, and a second tone spoken into the microphone interrupts it.
// What remains of the reply must be finished, not empty, and a true beginning of the full text.
TEST_F(VoiceSessionLoopbackTest, SpeakingDuringTheReplyCutsItShort) {
  serve();
  const std::string question = "show me a table and some code";
  peer->setNextTranscript(question);
  make(true);
  // Keeps every state of every reply, unfinished ones included, unlike the fixture's finished
  // list.
  std::vector<ZorbSpeechMessage> replies;
  auto all = voice->messageChannels().receivedZorbMessagePublisher().sink(
      [&](const ZorbSpeechMessage& m) { replies.push_back(m); });
  voice->startSession();
  // The user speaks up once the reply has begun, however long it took to come.
  ASSERT_TRUE(runUntil([&] { return !replies.empty(); }, 30s));
  // If the reply were already complete, there would be nothing left to cut short.
  ASSERT_FALSE(replies.back().isFinished);
  audioEngine->speakIntoCapture(audio::PcmBuffer::mono(24000, tone()));
  // The opening turn is the first time the user speaks, so the second event belongs to the
  // interruption.
  ASSERT_TRUE(runUntil([&] { return count("voice_mode_user_spoke") >= 2; }, 30s));
  // A condition that never holds simply lets two seconds pass, so that late pieces of the cut
  // reply would show up.
  runUntil([] { return false; }, 2s);
  // The first reply ended where the user spoke; nothing of it came after.
  ASSERT_FALSE(replies.empty());
  // The interruption may start another reply. Following the first id to its last message gives the
  // final state of the reply that was cut.
  ZorbSpeechMessage cut = replies.front();
  for (const auto& m : replies) {
    if (m.id == cut.id) cut = m;
  }
  const std::string full = devbackend::replyText(question);
  EXPECT_TRUE(cut.isFinished);
  EXPECT_FALSE(cut.fullTranscript.empty());
  EXPECT_LT(cut.fullTranscript.size(), full.size());
  // The transcript must match the full reply from its first character.
  EXPECT_EQ(full.rfind(cut.fullTranscript, 0), 0u) << cut.fullTranscript;
}

TEST_F(VoiceSessionLoopbackTest, TypedTurnGetsTheScriptedReply) {
  serve();
  make(false);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }));
  voice->textMessages().sendTextMessage("hello over the wire");
  ASSERT_TRUE(runUntil([&] { return !finished.empty(); }, 30s));
  EXPECT_EQ(finished[0], devbackend::replyText("hello over the wire"));
  // One typed message makes exactly one conversation item, with no repeat.
  EXPECT_EQ(received("conversation.item.create").size(), 1u);
}

// A 429 on the upgrade is shown as a rate limit and a close with 1008 as servers at capacity. Each
// case must set its own flag and leave the other alone.
TEST_F(VoiceSessionLoopbackTest, RefusalsEndBusyOrRateLimited) {
  struct Case {
    const char* name;
    devbackend::RealtimeVoicePeer::Faults faults;
    bool rateLimited;
  };
  const std::vector<Case> cases = {
      {"429 on the upgrade", {.refuseRateLimited = true}, true},
      {"1008 after connecting", {.closePolicyAfterConnect = true}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    serve();
    peer->setFaults(c.faults);
    make(false);
    voice->startSession();
    ASSERT_TRUE(runUntil([&] {
      // Waits for either flag, so a wrong one fails the comparison below at once and not through a
      // time-out.
      return voice->status().rateLimitedSubject().value() || voice->status().serversAtCapacitySubject().value();
    }));
    EXPECT_EQ(voice->status().rateLimitedSubject().value(), c.rateLimited);
    EXPECT_EQ(voice->status().serversAtCapacitySubject().value(), !c.rateLimited);
    if (c.rateLimited) {
      // No retries after a rate limit.
      runUntil([] { return false; }, 1500ms);
      EXPECT_EQ(peer->connections().size(), 0u);
    }
    // Each case gets its own server and session, since serve() and make() run again for the next
    // one.
    TearDown();
  }
}

TEST_F(VoiceSessionLoopbackTest, RefusedStartsAreRetriedUntilOneSucceeds) {
  serve();
  peer->setFaults({.refuseUnavailable = true});
  make(false);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().serversAtCapacitySubject().value(); }));
  // The fault is lifted while the session is still trying. The test does not start it again, so a
  // connection can only come from the session's own retry, and it must also clear the capacity
  // flag.
  peer->setFaults({});
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }, 10s));
  EXPECT_FALSE(voice->status().serversAtCapacitySubject().value());
}

// Unlike a refused start, a connection lost during a reply is not retried. The peer must still
// list a single connection after another 1.5 seconds.
TEST_F(VoiceSessionLoopbackTest, DropMidReplyEndsBusyWithoutReconnecting) {
  serve();
  peer->setFaults({.dropMidReply = true});
  make(false);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }));
  voice->textMessages().sendTextMessage("hello");
  ASSERT_TRUE(runUntil([&] { return voice->status().serversAtCapacitySubject().value(); }, 30s));
  runUntil([] { return false; }, 1500ms);
  EXPECT_EQ(peer->connections().size(), 1u);
}

TEST_F(VoiceSessionLoopbackTest, ServerTimeoutClosesVoiceMode) {
  serve();
  make(false);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }));
  // The error arrives on a healthy connection, and the session must answer it by calling the
  // closeAudioMode service exactly once.
  peer->sendError("timeout", "inactive");
  ASSERT_TRUE(runUntil([&] { return closedAudioMode == 1; }));
  EXPECT_EQ(count("voice_mode_error"), 1u);
}

TEST_F(VoiceSessionLoopbackTest, CameraFramesReachThePeerOnlyWhileTheCameraIsOn) {
  serve();
  make(false);
  StillCamera camera;
  voice->camera().setCameraModel(&camera);
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }));
  voice->camera().setCameraEnabled(true);
  // Two frames show that sending repeats while the camera is on, and is not a single picture at
  // the start.
  ASSERT_TRUE(runUntil([&] { return received("input_image.update").size() >= 2; }, 5s));
  voice->camera().setCameraEnabled(false);
  // Frames already on their way may still arrive, so they get 200 ms before the count is taken.
  // Any frame after that is one too many.
  runUntil([] { return false; }, 200ms);
  const std::size_t frames = received("input_image.update").size();
  runUntil([] { return false; }, 2500ms);
  EXPECT_EQ(received("input_image.update").size(), frames);
  // The session holds only a pointer to this local camera and outlives the test body, so the
  // pointer is cleared before the camera goes.
  voice->camera().setCameraModel(nullptr);
}

// The camera engine itself, filming its test pattern on queues of its own:
// what reaches the peer are its JPEG frames, and nothing once it is off.
TEST_F(VoiceSessionLoopbackTest, CameraEngineFramesReachThePeerOnlyWhileTheCameraIsOn) {
  serve();
  make(false);
  permissions::PermissionStore store;
  // Permission is granted before the model is built, so the camera can be switched on without
  // asking.
  store.setStatus(permissions::Permission::camera, permissions::PermissionStatus::granted);
  runtime::ThreadPool sessionQueue(1, loop), videoQueue(1, loop), workQueue(2, loop);
  std::vector<camera::DevicePointer> devices;
  for (const auto& d : camera::CameraSystem::defaultDevices()) devices.push_back(std::make_shared<camera::CaptureDevice>(d));
  Camera::Services cs;
  cs.system = std::make_shared<camera::CameraSystem>(devices);
  // The services hold plain pointers to the store, the loop and the queues. These are declared
  // before the model so that they outlive it.
  cs.permissions = &store;
  cs.mainLoop = &loop;
  cs.sessionQueue = &sessionQueue;
  cs.videoQueue = &videoQueue;
  cs.workQueue = &workQueue;
  // The pattern's size is what the decoded frames are checked against below.
  cs.feed = camera::FrameFeed::pattern(320, 180);
  auto model = std::make_unique<CameraModel>(loop, cs);
  voice->camera().setCameraModel(model.get());
  voice->startSession();
  ASSERT_TRUE(runUntil([&] { return voice->status().isConnected().value(); }));
  voice->camera().setCameraEnabled(true);
  ASSERT_TRUE(runUntil([&] { return received("input_image.update").size() >= 2; }, 5s));
  EXPECT_TRUE(model->viewfinderImage.value().has_value());
  for (const auto& frame : received("input_image.update")) {
    auto bytes = foundation::base64Decode(frame.value("image", ""));
    ASSERT_TRUE(bytes);
    auto pixels = ui::decodePixels(*bytes);
    ASSERT_TRUE(pixels) << pixels.error().describe();
    EXPECT_EQ(pixels->width, 320);
    EXPECT_EQ(pixels->height, 180);
  }
  voice->camera().setCameraEnabled(false);
  runUntil([] { return false; }, 200ms);
  const std::size_t frames = received("input_image.update").size();
  // Switching off also clears the last frame and the viewfinder, so no old picture is left to send
  // or show.
  EXPECT_FALSE(model->lastFrame());
  EXPECT_FALSE(model->viewfinderImage.value().has_value());
  runUntil([] { return false; }, 2500ms);
  EXPECT_EQ(received("input_image.update").size(), frames);
  // Asked again after the wait, because a frame still on one of the camera's queues could have
  // brought the picture back.
  EXPECT_FALSE(model->lastFrame());
  // The session lets go of the model first. The model is then destroyed while its queues and
  // permission store still exist.
  voice->camera().setCameraModel(nullptr);
  model.reset();
}

}  // namespace
}  // namespace zorb::voice
