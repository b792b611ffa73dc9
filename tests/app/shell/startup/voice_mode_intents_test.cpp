// The Live Activity's intents acting on a real voice session: the session
// talks to the development backend's realtime peer over loopback and
// publishes its Live Activity into a scratch app group, where the widget
// extension would read it.
#include <gtest/gtest.h>

#include <chrono>

#include "app/cards/card_parsers.h"
#include "app/shell/startup/voice_mode_intents.h"
#include "app/voice/session/voice_manager.h"
#include "extensions/handoff/speech_activity.h"
#include "platform/activities/activity_center.h"
#include "platform/activities/activity_record.h"
#include "platform/runtime/task_handle.h"
#include "platform/websocket/web_socket_client.h"
#include "tests/platform/foundation/temp_folder.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::shell {
namespace {

using namespace std::chrono_literals;

TEST(VoiceModeIntentsTest, IntentsWithoutASessionEndNormallyAndUnknownNamesFail) {
  runtime::MainLoop loop;
  int closes = 0;
  // The expected closes are a running total, because the counter is not reset between rows. The
  // close intent raises it to 1, and the unknown name after it must leave it there.
  const struct {
    const char* name;
    bool fails;
    int closes;
  } cases[] = {{"OpenZorb", false, 0},
               {"VoiceModeMuteIntent", false, 0},
               {"VoiceModeDeafenIntent", false, 0},
               {"VoiceModeCloseIntent", false, 1},
               {"VoiceModeSingIntent", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceModeIntentTarget target;  // no session: no subjects
    target.closeVoiceMode = [&] { ++closes; };
    std::optional<IntentResult> result;
    // The coroutine lambda captures nothing and takes everything as parameters. Parameters live in
    // the coroutine's own frame, whereas captures would die with the temporary lambda at the end
    // of this statement, while the coroutine may still be suspended.
    auto handle = runtime::spawn(loop, [](std::string name, VoiceModeIntentTarget t, std::optional<IntentResult>* out,
                                          runtime::MainLoop* l) -> runtime::Task<void> {
      *out = co_await performVoiceModeIntent(name, t);
      l->stop();
    }(c.name, target, &result, &loop));
    // Turns a hang into a failed check: after two seconds the loop stops and the result is still
    // empty.
    auto deadline = loop.scheduleTimer(2s, false, [&] { loop.stop(); });
    // The intent may already have finished while being spawned, in which case there is nothing
    // left to wait for.
    if (!result) loop.run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error.has_value(), c.fails);
    EXPECT_EQ(closes, c.closes);
  }
}

// Connects a voice manager to a realtime peer served by a local web server, with virtual audio
// devices in place of hardware. Tests press the activity's buttons through the intents and then
// compare the session's switches with the published activity. Everything runs on one loop, so
// nothing advances unless a helper runs it.
class VoiceModeIntentsLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend_ = std::make_unique<devbackend::DevBackend>(devbackend::DevBackend::Options{});
    peer_ = backend_->makeRealtimeVoicePeer({});
    web_ = std::make_unique<devbackend::DevWebServer>();
    peer_->serveOn(*web_);
    ASSERT_TRUE(web_->start(0));
    voice::VoiceManager::Services s;
    s.log = [](std::string_view, telemetry::LogLevel) {};
    s.checkGate = [](std::string_view) { return true; };
    // Read only after the server has started, and captured by value below because this local ends
    // with the setup.
    const std::string url = web_->webSocketURL("/realtime");
    s.voiceModeConfig = [url]() -> std::optional<foundation::Json> {
      return foundation::Json{{"voices", foundation::Json::array()}, {"personalities", foundation::Json::array()}, {"voiceUrl", url}};
    };
    s.socketFactory = websocket::WebSocketClient::factory({}, loop_);
    s.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      devices.playbackWavPath = (dir_ / "played.wav").string();
      return std::make_unique<audio::AudioEngine>(loop_, devices);
    };
    s.parseCard = [this](const std::string& json) { return cards::sharedZorbCardDecoder()->fromJSONString(json, models::Date::now(loop_.clock())); };
    s.supportsHaptics = false;
    s.hasMainViewModel = true;
    s.activityCenter = &center_;
    voice_ = std::make_unique<voice::VoiceManager>(loop_, s);
  }
  // Takes things down from the user to the used: the session ends while its peer and server still
  // exist. The null check matters because this also runs after a setup that failed before the
  // voice manager was made.
  void TearDown() override {
    if (voice_) voice_->endSession();
    voice_.reset();
    web_.reset();
    peer_.reset();
    backend_.reset();
  }
  // Serves the loop until `done` (or a minute, which only a hang takes).
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 1min) {
    // Tests the condition first, then every 5 ms while the loop runs. The last call decides the
    // result, so a condition met just as the time runs out still counts as success.
    if (done()) return true;
    auto poll = loop_.scheduleTimer(5ms, true, [&] {
      if (done()) loop_.stop();
    });
    auto deadline = loop_.scheduleTimer(timeout, false, [&] { loop_.stop(); });
    loop_.run();
    return done();
  }
  // The getters look the voice manager up at each call and give null when there is none. The
  // pointers they return belong to its switches and must not be kept past it.
  VoiceModeIntentTarget target() {
    VoiceModeIntentTarget t;
    t.muted = [this] { return voice_ ? &voice_->switches().muted() : nullptr; };
    t.deafen = [this] { return voice_ ? &voice_->switches().deafen() : nullptr; };
    return t;
  }
  // Runs the intent to its end.
  IntentResult perform(const std::string& name) {
    std::optional<IntentResult> result;
    auto handle = runtime::spawn(loop_, [](std::string n, VoiceModeIntentTarget t,
                                           std::optional<IntentResult>* out) -> runtime::Task<void> {
      *out = co_await performVoiceModeIntent(n, t);
    }(name, target(), &result));
    // An intent that does not finish in two seconds fails here, and the fallback below carries an
    // error, so callers checking for one fail too.
    EXPECT_TRUE(runUntil([&] { return result.has_value(); }, 2s));
    return result.value_or(IntentResult{std::nullopt, "did not end"});
  }
  // The running speech activity's content state.
  std::optional<handoff::SpeechContentState> activityState() {
    // Passes the published state through its JSON text and the handoff decoder, so the checks also
    // cover what a reader in another process would decode. No running activity and an undecodable
    // state both give an empty result.
    auto running = center_.allActivities();
    if (running.empty()) return std::nullopt;
    auto decoded = handoff::decodeSpeechContentState(running.front().contentState.dump());
    if (const auto* state = std::get_if<handoff::SpeechContentState>(&decoded)) return *state;
    return std::nullopt;
  }

  // The declaration order matters: the loop comes first and outlives everything that runs on it,
  // and the folder precedes the activity center, whose initializer uses it.
  runtime::MainLoop loop_;
  foundation::testing::TempFolder dir_;
  activities::ActivityCenter center_{dir_ / "AppGroup", runtime::RealClock::shared()};
  std::unique_ptr<devbackend::DevBackend> backend_;
  std::unique_ptr<devbackend::RealtimeVoicePeer> peer_;
  std::unique_ptr<devbackend::DevWebServer> web_;
  std::unique_ptr<voice::VoiceManager> voice_;
};

TEST_F(VoiceModeIntentsLoopbackTest, TheActivitysButtonsFlipTheSessionsFlagsAndTheActivityFollows) {
  voice_->startSession();
  // Waits for both conditions, since the next line dereferences the activity state and a connected
  // session alone does not guarantee one.
  ASSERT_TRUE(runUntil([&] { return voice_->status().isConnected().value() && activityState().has_value(); }));
  EXPECT_FALSE(activityState()->muted);

  EXPECT_FALSE(perform("VoiceModeMuteIntent").error);
  EXPECT_TRUE(voice_->switches().muted().value());
  // No further waiting here: by the time the intent has ended, the activity must already show the
  // change.
  ASSERT_TRUE(activityState());
  EXPECT_TRUE(activityState()->muted) << "the redrawn activity reads Muted";
  // Muting must leave the other flag alone, in the activity as well as in the session.
  EXPECT_FALSE(activityState()->deafened);

  EXPECT_FALSE(perform("VoiceModeDeafenIntent").error);
  EXPECT_TRUE(voice_->switches().deafen().value());
  EXPECT_TRUE(activityState()->deafened);

  EXPECT_FALSE(perform("VoiceModeMuteIntent").error);
  EXPECT_FALSE(voice_->switches().muted().value()) << "a second press unmutes";
  EXPECT_FALSE(activityState()->muted);
}

}  // namespace
}  // namespace zorb::shell
