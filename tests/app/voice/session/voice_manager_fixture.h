// The voice session on the virtual clock with scripted sockets and virtual
// audio devices, for the voice manager's tests: its services answered from
// the fixture's fields (configuration, credentials, gates, the hour, the
// companions), the server's frames delivered and the client's read back, the
// analytics, logs and haptics written down.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/voice/session/voice_manager.h"
#include "platform/activities/activity_center.h"
#include "platform/websocket/scripted_web_socket.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice::testing {

// One analytics event as the manager logged it. An event logged without properties is kept with an
// empty set, so tests can look into it without a check for absence.
struct Logged {
  std::string name;
  telemetry::AnalyticsProperties properties;
  telemetry::Trackers trackers;
};

// The configuration the manager gets unless a test replaces configText. Settings name a voice by
// its "name" and the server is sent its "id". Among the personalities, only "plain" has a prompt
// without a " - " part, and only the voice Rex has disablePersonalities.
inline constexpr const char* kConfig = R"({
  "voices": [{"id": "v-ara", "name": "Ara", "description": "warm", "prompt": "Speak warmly."},
             {"id": "v-rex", "name": "Rex", "description": "plain", "prompt": "Speak plainly.", "disablePersonalities": true},
             {"id": "", "name": "Nobody", "description": "no id"}],
  "personalities": [{"id": "assistant", "title": "Assistant", "prompt": "Helper - Be helpful."},
                    {"id": "plain", "title": "Plain", "prompt": "No title here", "enableSearch": true},
                    {"id": "story", "title": "Story", "prompt": "Teller - Tell stories."},
                    {"id": "romantic", "title": "Romantic", "prompt": "Lover - Be sweet."},
                    {"id": "coach", "title": "Coach", "prompt": "Coach - Push."}],
  "voiceUrl": "ws://voice.test/realtime",
  "enableSearch": true
})";

// A camera driven by plain fields: the test sets the authorization and the frame, and the session
// sets the other two. The fields are read on every call, so a change takes effect at the next one.
class FakeCamera : public VoiceCamera {
 public:
  Authorization auth = Authorization::authorized;
  bool sheet = false;
  bool running = false;
  // Empty until a test supplies a picture; lastFrame() then hands out the same one each time.
  std::optional<foundation::Data> frame;
  Authorization authorization() const override { return auth; }
  void presentPermissionSheet() override { sheet = true; }
  void setCameraRunning(bool on) override { running = on; }
  std::optional<foundation::Data> lastFrame() const override { return frame; }
};

// The companion objects as the session sees them: every call written down.
class RecordingCompanions : public VoiceCompanions {
 public:
  // What the companions answer when asked. It lives in the fixture, so a test can prepare it
  // before the manager builds its companions and change it while they exist.
  struct State {
    bool shareMode = false;
    bool engineReady = true;
    std::optional<std::string> shareModeError;
    // The character's speech animation; none: plain speech.
    SpeechAnimationPipeline* animation = nullptr;
  };
  // Keeps references to the fixture's call list and state and copies neither, so the recorded
  // calls can still be read after the manager has dropped this object.
  RecordingCompanions(std::vector<std::string>& calls, State& state) : calls_(calls), state_(state) {}
  void interruptSpeech() override { calls_.push_back("interrupt"); }
  void finishSpeech(const std::string& id) override { calls_.push_back("finish " + id); }
  void startCharacter() override { calls_.push_back("start"); }
  void stopCharacter() override { calls_.push_back("stop"); }
  // Sets only the voice and leaves the rest at its defaults. That voice is how a test recognises
  // that the companion's configuration was sent.
  RealtimeSession voiceSessionConfiguration() override {
    RealtimeSession session;
    session.voice = "companion-voice";
    return session;
  }
  void setUserSpeaking(bool speaking) override { calls_.push_back(speaking ? "speaking" : "silent"); }
  void restartSilenceTimer() override { calls_.push_back("timer"); }
  void scheduleUserTextAppend(const std::string& text) override { calls_.push_back("user: " + text); }
  void appendAssistantText(const std::string& delta) override { calls_.push_back("assistant: " + delta); }
  void handleFunctionCall(const std::string& arguments) override { calls_.push_back("call: " + arguments); }
  SpeechAnimationPipeline* speechAnimation() override { return state_.animation; }
  void setSkipNextIntro(bool skip) override { calls_.push_back(skip ? "skip intro" : "keep intro"); }
  // Counted and not written to the call list, so a comparison of calls does not depend on how many
  // pieces of microphone audio were passed on.
  void recordUserAudio(const std::string&) override { ++userAudio; }
  void recordSilentFrames(std::size_t) override {}
  bool isInShareMode() const override { return state_.shareMode; }
  bool isEngineViewReady() const override { return state_.engineReady; }
  // Calls done before it returns, with the error from the state or with nothing for success, so
  // the outcome needs no further run of the loop.
  void enterShareMode(std::function<void(std::optional<std::string>)> done) override {
    calls_.push_back("share mode");
    done(state_.shareModeError);
  }
  int userAudio = 0;

 private:
  std::vector<std::string>& calls_;
  State& state_;
};

// The test framework makes a new object of this class for each test, so nothing set in one reaches
// the next. Tests change the fields first and then call make(), start() or connectAndReady(). Of
// the fields, withActivities must be set before make(), which looks at it only once.
class VoiceManagerTest : public ::testing::Test {
 protected:
  VoiceManagerTest();
  void make();
  void start();
  void connectAndReady();
  void deliver(websocket::WebSocketEvent::Value value);
  void server(const std::string& json);
  // A reply's audio delta of `ms` milliseconds of a quiet tone.
  void audioDelta(const std::string& response, const std::string& rid, int ms = 100);
  void transcriptDelta(const std::string& response, const std::string& text, double start = 0.5);
  // Frames the client sent, as JSON, of one type.
  std::vector<nlohmann::json> sent(const std::string& type, std::size_t socket = SIZE_MAX) const;
  // Advances the clock in device steps until `n` buffers were acknowledged.
  bool advanceUntilAcks(std::size_t n);
  std::vector<Logged> events(const std::string& name) const;

  // Time moves only when a test advances the loop built on this clock, so waits of seconds cost
  // nothing and give the same result on every run.
  runtime::VirtualClock clock;
  runtime::MainLoop loop;
  foundation::testing::TempFolder dir;
  // Belongs to the fixture and not to the manager, so stored settings outlast voice.reset() and a
  // second manager finds them.
  std::unique_ptr<foundation::UserDefaults> defaults;
  websocket::ScriptedWebSockets sockets;
  shell::ZorbEnvironment environment;
  audio::AudioSession audioSession;
  // Without a value the configuration service answers that there is none; a test can also put in
  // text of its own.
  std::optional<std::string> configText = std::string(kConfig);
  std::optional<session::Credentials> credentials = session::Credentials::authed({.sessionCookie = "cookie-1"});
  std::string fullName = "Ada Lovelace";
  // A gate is open exactly when its name is in this set. The cards gate is open from the start;
  // tests insert the others they need.
  std::set<std::string> gates{"ios_cards_enabled"};
  double captureRate = 24000;
  int hour = 12;
  int closedAudioMode = 0;
  int finishedVoice = 0;
  std::vector<std::string> begunVoice;
  std::vector<std::string> logs;
  std::vector<std::string> errorLogs;
  std::vector<Logged> analytics;
  std::vector<HapticPattern> haptics;
  std::unique_ptr<VoiceManager> voice;
  // Companions.
  std::optional<std::string> companion;
  // While false, makeCompanions returns null, and companionsBuilt is not raised for such a
  // request.
  bool companionsAvailable = false;
  int companionsBuilt = 0;
  std::vector<std::string> companionCalls;
  RecordingCompanions::State companionState;
  runtime::PassthroughSubject<std::monostate> flagsUpdated;
  // Live Activities.
  bool withActivities = false;
  // Its initializer uses dir and clock, so it has to be declared after both of them.
  activities::ActivityCenter activityCenter{dir.path() / "activities", clock};
};

}  // namespace zorb::voice::testing
