// The voice session on the virtual clock with scripted sockets and virtual
// audio devices: the request and its headers, the session configuration,
// ready once, replies played and acknowledged buffer by buffer, barge-in,
// connection failures, pings, mute and deafen, typed turns, camera frames,
// the end report, and bad input.
#include "app/voice/session/voice_manager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/models/answer_card_payloads.h"
#include "app/voice/realtime/speech_activity_attributes.h"
#include "platform/activities/activity_center.h"
#include "platform/activities/activity_record.h"
#include "platform/foundation/url_components.h"
#include "platform/websocket/scripted_web_socket.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using telemetry::AllowedTracker;
using websocket::ScriptedWebSockets;
using websocket::WebSocketError;
using websocket::WebSocketEvent;

struct Logged {
  std::string name;
  telemetry::AnalyticsProperties properties;
  telemetry::Trackers trackers;
};

const char* kConfig = R"({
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

class FakeCamera : public VoiceCamera {
 public:
  Authorization auth = Authorization::authorized;
  bool sheet = false;
  bool running = false;
  std::optional<foundation::Data> frame;
  Authorization authorization() const override { return auth; }
  void presentPermissionSheet() override { sheet = true; }
  void setCameraRunning(bool on) override { running = on; }
  std::optional<foundation::Data> lastFrame() const override { return frame; }
};

// The companion objects as the session sees them: every call written down.
class RecordingCompanions : public VoiceCompanions {
 public:
  struct State {
    bool shareMode = false;
    bool engineReady = true;
    std::optional<std::string> shareModeError;
  };
  RecordingCompanions(std::vector<std::string>& calls, State& state) : calls_(calls), state_(state) {}
  void interruptSpeech() override { calls_.push_back("interrupt"); }
  void finishSpeech(const std::string& id) override { calls_.push_back("finish " + id); }
  void startCharacter() override { calls_.push_back("start"); }
  void stopCharacter() override { calls_.push_back("stop"); }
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
  void setSkipNextIntro(bool skip) override { calls_.push_back(skip ? "skip intro" : "keep intro"); }
  void recordUserAudio(const std::string&) override { ++userAudio; }
  void recordSilentFrames(std::size_t) override {}
  bool isInShareMode() const override { return state_.shareMode; }
  bool isEngineViewReady() const override { return state_.engineReady; }
  void enterShareMode(std::function<void(std::optional<std::string>)> done) override {
    calls_.push_back("share mode");
    done(state_.shareModeError);
  }
  int userAudio = 0;

 private:
  std::vector<std::string>& calls_;
  State& state_;
};

class VoiceManagerTest : public ::testing::Test {
 protected:
  VoiceManagerTest() : loop(clock) {
    defaults = std::move(*foundation::UserDefaults::open(dir / "settings.json"));
    defaults->set("voiceSpeed", 1.0);
    defaults->set("voiceModeSelectedVoice", std::string("Ara"));
    defaults->set("voicePersonalityID", std::string("assistant"));
  }

  void make() {
    VoiceManager::Services s;
    s.log = [this](std::string_view line, telemetry::LogLevel level) {
      logs.emplace_back(line);
      if (level == telemetry::LogLevel::error) errorLogs.emplace_back(line);
    };
    s.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                        const telemetry::Trackers& t) { analytics.push_back({name, p.value_or(telemetry::AnalyticsProperties{}), t}); };
    s.checkGate = [this](std::string_view g) { return gates.count(std::string(g)) > 0; };
    s.voiceModeConfig = [this]() -> std::optional<foundation::Json> {
      if (!configText) return std::nullopt;
      return foundation::Json::parse(*configText, nullptr, false);
    };
    s.credentials = [this] { return credentials; };
    s.environment = &environment;
    s.defaults = defaults.get();
    s.userFullName = [this] { return fullName; };
    s.socketFactory = sockets.factory();
    s.makeAudioEngine = [this] {
      audio::VirtualAudioDevices devices;
      devices.outputSampleRate = 24000;
      devices.capture.kind = audio::CaptureSource::Kind::tone;
      devices.capture.format = {24000, 1};
      devices.capture.format.sampleRate = captureRate;
      return std::make_unique<audio::AudioEngine>(loop, devices);
    };
    s.audioSession = &audioSession;
    s.parseCard = [this](const std::string& json) { return models::parseZorbCard(json, models::Date::now(clock)); };
    s.hapticRecorder = [this](const HapticPattern& p) { haptics.push_back(p); };
    s.localHour = [this] { return hour; };
    s.closeAudioMode = [this] { ++closedAudioMode; };
    s.finishVoiceConversation = [this] { ++finishedVoice; };
    s.beginAudioConversation = [this](std::optional<VoiceModeEntryPoint>, std::string source) { begunVoice.push_back(source); };
    s.hasMainViewModel = true;
    s.selectedCompanionID = [this] { return companion; };
    s.makeCompanions = [this]() -> std::unique_ptr<VoiceCompanions> {
      if (!companionsAvailable) return nullptr;
      ++companionsBuilt;
      return std::make_unique<RecordingCompanions>(companionCalls, companionState);
    };
    s.featureFlagsUpdated = runtime::Publisher<std::monostate>(flagsUpdated);
    if (withActivities) s.activityCenter = &activityCenter;
    s.selectedConversationID = [this] { return voice->conversationId; };
    voice = std::make_unique<VoiceManager>(loop, s);
  }

  void start() {
    if (!voice) make();
    voice->startSession();
    loop.runUntilIdle();
  }
  void connectAndReady() {
    start();
    deliver(WebSocketEvent::Connected{});
    server(R"({"type":"session.updated"})");
  }
  void deliver(WebSocketEvent::Value value) {
    sockets.latest()->deliver(std::move(value));
    loop.runUntilIdle();
  }
  void server(const std::string& json) { deliver(WebSocketEvent::Text{json}); }
  // A reply's audio delta of `ms` milliseconds of a quiet tone.
  void audioDelta(const std::string& response, const std::string& rid, int ms = 100) {
    std::string pcm;
    for (int i = 0; i < 24 * ms; ++i) {
      const std::int16_t s = static_cast<std::int16_t>(1000 * ((i / 12) % 2 ? 1 : -1));
      pcm.push_back(static_cast<char>(s & 0xff));
      pcm.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    server(nlohmann::json{{"type", "response.audio.delta"}, {"response_id", response}, {"rid", rid},
                          {"delta", foundation::base64Encode(pcm)}}
               .dump());
  }
  void transcriptDelta(const std::string& response, const std::string& text, double start = 0.5) {
    server(nlohmann::json{{"type", "response.audio_transcript.delta"}, {"response_id", response}, {"delta", text},
                          {"start_time", start}}
               .dump());
  }
  // Frames the client sent, as JSON, of one type.
  std::vector<nlohmann::json> sent(const std::string& type, std::size_t socket = SIZE_MAX) const {
    std::vector<nlohmann::json> out;
    const auto& record = socket == SIZE_MAX ? sockets.latest() : sockets.at(socket);
    for (const auto& frame : record->written) {
      auto j = nlohmann::json::parse(frame);
      if (j.value("type", "") == type) out.push_back(j);
    }
    return out;
  }
  // Advances the clock in device steps until `n` buffers were acknowledged.
  bool advanceUntilAcks(std::size_t n) {
    for (int i = 0; i < 300 && sent("response.audio.delta.playback_completed").size() < n; ++i) loop.advance(10ms);
    return sent("response.audio.delta.playback_completed").size() == n;
  }
  std::vector<Logged> events(const std::string& name) const {
    std::vector<Logged> out;
    for (const auto& e : analytics) {
      if (e.name == name) out.push_back(e);
    }
    return out;
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop;
  foundation::testing::TempFolder dir;
  std::unique_ptr<foundation::UserDefaults> defaults;
  ScriptedWebSockets sockets;
  shell::ZorbEnvironment environment;
  audio::AudioSession audioSession;
  std::optional<std::string> configText = std::string(kConfig);
  std::optional<session::Credentials> credentials = session::Credentials::authed({.sessionCookie = "cookie-1"});
  std::string fullName = "Ada Lovelace";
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
  bool companionsAvailable = false;
  int companionsBuilt = 0;
  std::vector<std::string> companionCalls;
  RecordingCompanions::State companionState;
  runtime::PassthroughSubject<std::monostate> flagsUpdated;
  // Live Activities.
  bool withActivities = false;
  activities::ActivityCenter activityCenter{dir.path() / "activities", clock};
};

TEST_F(VoiceManagerTest, RequestCarriesQueryItemsAndHeadersByCredentials) {
  struct Case {
    const char* name;
    std::optional<session::Credentials> credentials;
    std::optional<std::string> apiKey;
    std::vector<std::pair<std::string, std::string>> headers;
    bool logsNoCredentials;
  };
  const std::vector<Case> cases = {
      {"signed in", session::Credentials::authed({.sessionCookie = "c1"}), std::nullopt,
       {{"cookie", "sso=c1; sso-rw=c1"}}, false},
      {"signed in with key", session::Credentials::authed({.sessionCookie = "c1"}), "k9",
       {{"cookie", "sso=c1; sso-rw=c1"}, {"Authorization", "Bearer k9"}}, false},
      {"anonymous", session::Credentials::authless({.anonUserID = "a", .challenge = "c", .signature = "s"}),
       std::nullopt, {}, false},
      {"none", std::nullopt, std::nullopt, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voice.reset();
    logs.clear();
    credentials = c.credentials;
    auto values = environment.values.value();
    values.apiKeys.voice = c.apiKey;
    environment.values.send(values);
    start();
    const auto& request = sockets.latest()->request;
    EXPECT_EQ(request.headers, c.headers);
    EXPECT_EQ(request.timeout, 60s);
    auto url = foundation::UrlComponents::parse(request.url);
    ASSERT_TRUE(url);
    std::vector<std::pair<std::string, std::string>> items;
    const auto queryItems = url->queryItems().value_or(std::vector<foundation::UrlQueryItem>{});
    for (const auto& item : queryItems) items.emplace_back(item.name, item.value.value_or("<none>"));
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{
                         {"model", "orda"}, {"client", "oai"}, {"enable_search", "true"}, {"client_name", "ios"}, {"voice", "v-ara"}}));
    EXPECT_EQ(std::count(logs.begin(), logs.end(), "No credentials"), c.logsNoCredentials ? 1 : 0);
    EXPECT_TRUE(voice->isLoading.value());
  }
}

TEST_F(VoiceManagerTest, UnknownVoiceNameSendsEmptyVoiceAndDeveloperOverrideReplacesUrl) {
  defaults->set("voiceModeSelectedVoice", std::string("Unknown"));
  auto values = environment.values.value();
  values.voice.env = "local";
  values.voice.local = "ws://127.0.0.1:9/other?x=1";
  environment.values.send(values);
  start();
  const std::string& url = sockets.latest()->request.url;
  EXPECT_EQ(url.rfind("ws://127.0.0.1:9/other?x=1&model=orda", 0), 0u) << url;
  EXPECT_NE(url.find("&voice="), std::string::npos);
  EXPECT_EQ(url.substr(url.size() - 6), "voice=");
}

TEST_F(VoiceManagerTest, MissingOrUnusableConfigConnectsNothingAndShowsCapacity) {
  for (std::optional<std::string> config : {std::optional<std::string>(), std::optional<std::string>("not json"),
                                            std::optional<std::string>(R"({"voices":[],"personalities":[],"voiceUrl":"::nope"})")}) {
    SCOPED_TRACE(config.value_or("<none>"));
    voice.reset();
    configText = config;
    const std::size_t before = sockets.count();
    start();
    EXPECT_EQ(sockets.count(), before);
    EXPECT_TRUE(voice->serversAtCapacitySubject.value());
  }
}

TEST_F(VoiceManagerTest, ConnectedSendsFullSessionAndFirstSessionUpdatedMarksReadyOnce) {
  start();
  EXPECT_FALSE(voice->isConnected.value());
  deliver(WebSocketEvent::Connected{});
  auto updates = sent("session.update");
  ASSERT_EQ(updates.size(), 1u);
  const auto& session = updates[0]["session"];
  EXPECT_EQ(session["voice"], "v-ara");
  EXPECT_EQ(session["turn_detection"]["type"], "server_vad");
  EXPECT_EQ(session["keep_context"], false);
  EXPECT_EQ(session["custom_prompt"], "Be helpful.");
  EXPECT_EQ(session["playback_speed"], 1.0);
  EXPECT_EQ(session["enable_vision"], false);
  EXPECT_TRUE(updates[0]["timestamp"].is_number_integer());
  EXPECT_FLOAT_EQ(voice->speechSynthesizer().mixerOutputVolume(), 0.0f);  // silenced until a reply starts

  server(R"({"type":"session.updated"})");
  server(R"({"type":"session.updated"})");
  EXPECT_TRUE(voice->isConnected.value());
  EXPECT_FALSE(voice->isLoading.value());
  ASSERT_EQ(haptics.size(), 1u);
  EXPECT_EQ(haptics[0].size(), 11u);
  EXPECT_FLOAT_EQ(haptics[0].back().intensity, 0.65f);
  // One from the event, one from markReady; the second session.updated adds none.
  EXPECT_EQ(events("voice_mode_ready").size(), 2u);
  // The instructions (with the user's name) are not logged, only their length.
  for (const auto& line : logs) EXPECT_EQ(line.find("Ada"), std::string::npos) << line;
}

TEST_F(VoiceManagerTest, InstructionsFollowVoicesPersonalitiesNamesAndHours) {
  struct Case {
    const char* voice;
    const char* personality;
    std::string name;
    int hour;
    std::string instructions;
    std::optional<std::string> customPrompt;
    bool enableSearch;
  };
  const std::string speaking = "You are speaking with Ada. Do not repeat the name unless necessary.";
  const std::vector<Case> cases = {
      {"Ara", "assistant", "Ada Lovelace", 10, "Helper / Speak warmly.\nBe helpful.\n" + speaking + "\n", "Be helpful.", false},
      {"Ara", "assistant", "  ", 23, "Helper / Speak warmly.\nBe helpful.\nIt's currently evening.", "Be helpful.", false},
      {"Rex", "assistant", "Ada", 3, "Speak plainly.\n" + speaking + "\nIt's the middle of the night.", std::nullopt, true},
      {"Unknown", "plain", "Ada", 6, " / No title here\n" + speaking + "\nIt's currently early in the morning.",
       "No title here", true},
  };
  make();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.voice + std::string(" ") + c.personality);
    defaults->set("voiceModeSelectedVoice", std::string(c.voice));
    defaults->set("voicePersonalityID", std::string(c.personality));
    fullName = c.name;
    hour = c.hour;
    RealtimeSession s = voice->buildRealtimeSession(false);
    EXPECT_EQ(s.instructions, c.instructions);
    EXPECT_EQ(s.custom_prompt, c.customPrompt);
    EXPECT_EQ(s.enable_search, c.enableSearch);
    EXPECT_EQ(s.voice.has_value(), std::string(c.voice) == "Ara" || std::string(c.voice) == "Rex");
  }
}

TEST_F(VoiceManagerTest, RomanticPersonalityMovesToSecondPlace) {
  make();
  std::vector<std::string> ids;
  for (const auto& p : voice->availablePersonalities()) ids.push_back(p.id.value_or(""));
  EXPECT_EQ(ids, (std::vector<std::string>{"assistant", "romantic", "plain", "story", "coach"}));
}

TEST_F(VoiceManagerTest, ReplyPlaysAndIsAcknowledgedBufferByBufferThenFinishes) {
  connectAndReady();
  std::vector<ZorbSpeechMessage> received;
  auto sub = voice->receivedZorbMessagePublisher.sink([&](const ZorbSpeechMessage& m) { received.push_back(m); });
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  EXPECT_FALSE(voice->playbackDone.value());
  transcriptDelta("r-1", "Hello", 0.3);
  audioDelta("r-1", "a1");
  transcriptDelta("r-1", " there", 0.6);
  audioDelta("r-1", "a2");
  transcriptDelta("r-1", " friend", 0.9);
  audioDelta("r-1", "a3");
  server(R"({"type":"response.audio.done","response_id":"r-1"})");
  EXPECT_EQ(voice->currentRid(), "a1");
  EXPECT_EQ(voice->audioTranscriptionCount(), 1);
  EXPECT_EQ(voice->queuedBuffersCount(), 3);

  // Buffer 1 plays: the next piece (a2) shows.
  ASSERT_TRUE(advanceUntilAcks(1));
  EXPECT_EQ(voice->currentRid(), "a2");
  EXPECT_EQ(voice->audioTranscriptionCount(), 2);
  EXPECT_FALSE(voice->playbackDone.value());
  ASSERT_TRUE(advanceUntilAcks(2));
  EXPECT_EQ(voice->currentRid(), "a3");
  EXPECT_EQ(voice->audioTranscriptionCount(), 3);
  EXPECT_FALSE(voice->playbackDone.value()) << "finished before its last buffer played";
  ASSERT_TRUE(advanceUntilAcks(3));
  EXPECT_TRUE(voice->playbackDone.value());
  EXPECT_DOUBLE_EQ(voice->audioDeltaDurations().back(), 0.2);
  ASSERT_FALSE(voice->messages().empty());
  EXPECT_TRUE(voice->messages().back().isFinished);
  EXPECT_EQ(voice->messages().back().text, "Hello there friend");

  auto acks = sent("response.audio.delta.playback_completed");
  ASSERT_EQ(acks.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(acks[i]["rid"], "a" + std::to_string(i + 1));
    EXPECT_EQ(acks[i]["response_id"], "r-1");
  }
  EXPECT_GT(audioSession.outputVolume(), 0.0f);
  EXPECT_FLOAT_EQ(voice->speechSynthesizer().mixerOutputVolume(), audioSession.outputVolume());
}

TEST_F(VoiceManagerTest, OneBufferReplyFinishesWhetherItPlaysBeforeOrAfterAudioDone) {
  for (bool doneFirst : {true, false}) {
    SCOPED_TRACE(doneFirst);
    voice.reset();
    connectAndReady();
    server(R"({"type":"response.created","response":{"id":"r-1"}})");
    transcriptDelta("r-1", "Hi");
    audioDelta("r-1", "a1", 50);
    if (doneFirst) server(R"({"type":"response.audio.done","response_id":"r-1"})");
    ASSERT_TRUE(advanceUntilAcks(1));
    if (!doneFirst) {
      EXPECT_FALSE(voice->playbackDone.value());
      server(R"({"type":"response.audio.done","response_id":"r-1"})");
    }
    EXPECT_TRUE(voice->playbackDone.value());
    EXPECT_EQ(sent("response.audio.delta.playback_completed").size(), 1u);
  }
}

TEST_F(VoiceManagerTest, UserSpeechInterruptsTheReplyAndLateDeltasAreDropped) {
  connectAndReady();
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "A long answer");
  audioDelta("r-1", "a1", 500);
  server(R"({"type":"input_audio_buffer.speech_started"})");
  EXPECT_FALSE(voice->lastRequestId());
  ASSERT_FALSE(voice->messages().empty());
  EXPECT_TRUE(voice->messages().back().isFinished);
  transcriptDelta("r-1", " that goes on");
  audioDelta("r-1", "a2");
  EXPECT_EQ(voice->messages().back().fullTranscript, "A long answer");
  loop.advance(1s);
  EXPECT_TRUE(sent("response.audio.delta.playback_completed").empty());
  EXPECT_EQ(events("voice_mode_user_spoke").size(), 1u);
}

TEST_F(VoiceManagerTest, TranscriptsBuildTheConversation) {
  connectAndReady();
  std::vector<std::string> removed;
  auto sub = voice->removeUserMessagePublisher.sink([&](const ZorbSpeechMessage& m) { removed.push_back(m.text); });
  server(R"({"type":"conversation.created","conversation":{"id":"conv-1"}})");
  server(R"({"type":"conversation.created","conversation":{"id":"conv-2"}})");
  EXPECT_EQ(voice->conversationId, "conv-1");
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"first try"})");
  // An unanswered user turn is replaced by the next transcription.
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"second try"})");
  EXPECT_EQ(removed, std::vector<std::string>{"first try"});
  ASSERT_EQ(voice->messages().size(), 1u);
  EXPECT_EQ(voice->messages()[0].text, "second try");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", " three words here", 3.0);
  ASSERT_EQ(voice->messages().size(), 2u);
  EXPECT_EQ(voice->messages()[1].createdAt, voice->messages()[0].createdAt);
  // Three words (the leading space trimmed); hyphens count as separators.
  ASSERT_EQ(voice->audioDeltaDurations().size(), 3u);
  EXPECT_NEAR(voice->audioDeltaDurations()[0], std::min(0.7, 3.0 / 3), 1e-9);
  transcriptDelta("r-1", "well-known", 3.4);
  EXPECT_EQ(voice->audioDeltaDurations().size(), 5u);
  EXPECT_NEAR(voice->audioDeltaDurations()[4], 0.2, 1e-9);
}

TEST_F(VoiceManagerTest, SmartListeningKeepsTheReplyWhileTheUserTurnIsInProgress) {
  defaults->set("enableAdvancedListening", true);
  connectAndReady();
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hm","status":"in_progress"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Sure");
  EXPECT_EQ(voice->messages().size(), 1u);
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hm ok","status":"completed"})");
  transcriptDelta("r-1", " thing");
  ASSERT_EQ(voice->messages().size(), 2u);
  EXPECT_EQ(voice->messages()[1].fullTranscript, " thing");
}

TEST_F(VoiceManagerTest, ConnectionFailuresSetCapacityOrRateLimit) {
  struct Case {
    const char* name;
    WebSocketEvent::Value event;
    bool capacity;
    bool rateLimited;
    bool logsError;
  };
  const std::vector<Case> cases = {
      {"close 1008", WebSocketEvent::Disconnected{"busy", 1008}, true, false, false},
      {"close 1000", WebSocketEvent::Disconnected{"bye", 1000}, false, false, false},
      {"upgrade 429", WebSocketEvent::Failed{WebSocketError::upgradeRefused(429, {{"retry-after", "5"}})}, false, true, false},
      {"upgrade 503", WebSocketEvent::Failed{WebSocketError::upgradeRefused(503, {})}, true, false, true},
      {"close code 429", WebSocketEvent::Failed{WebSocketError::protocol(429, "limited")}, false, true, false},
      {"dns", WebSocketEvent::Failed{WebSocketError::network(WebSocketError::NetworkKind::dns, -2, "no host")}, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voice.reset();
    errorLogs.clear();
    analytics.clear();
    start();
    deliver(c.event);
    EXPECT_EQ(voice->serversAtCapacitySubject.value(), c.capacity);
    EXPECT_EQ(voice->rateLimitedSubject.value(), c.rateLimited);
    const bool errorLine =
        std::any_of(errorLogs.begin(), errorLogs.end(), [](const std::string& l) { return l.rfind("Websocket error: ", 0) == 0; });
    EXPECT_EQ(errorLine, c.logsError);
    if (c.rateLimited) {
      // The reconnect waiting for its delay does not happen.
      const std::size_t count = sockets.count();
      loop.advance(30s);
      EXPECT_EQ(sockets.count(), count);
    }
  }
  // A reconnect that succeeds clears the states and reports its retries.
  voice.reset();
  analytics.clear();
  start();
  for (int i = 0; i < 3; ++i) {
    deliver(WebSocketEvent::Failed{WebSocketError::upgradeRefused(503, {})});
    loop.advance(20s);
  }
  deliver(WebSocketEvent::Connected{});
  EXPECT_FALSE(voice->serversAtCapacitySubject.value());
  auto connected = events("voice_mode_connected");
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*connected[0].properties["retries"]), 3);
}

TEST_F(VoiceManagerTest, PingsAreAnsweredAndTheirAgeSetsPoorConnection) {
  connectAndReady();
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
  struct Case {
    std::int64_t ageMs;
    bool poor;
  };
  for (const Case& c : {Case{2500, true}, Case{1500, false}, Case{-100000000, false}, Case{nowMs, true}}) {
    SCOPED_TRACE(c.ageMs);
    server(nlohmann::json{{"type", "ping"}, {"timestamp", nowMs - c.ageMs}}.dump());
    EXPECT_EQ(voice->isPoorConnection.value(), c.poor);
    EXPECT_EQ(sent("pong").back()["ping_timestamp"], nowMs - c.ageMs);
  }
}

TEST_F(VoiceManagerTest, MuteAndDeafenDriveTheStreamerAndTheVolume) {
  connectAndReady();
  voice->muted.send(true);
  EXPECT_TRUE(voice->speechStreamer().isMuted.value());
  voice->isPresentingModal.send(true);
  voice->muted.send(false);
  EXPECT_TRUE(voice->speechStreamer().isMuted.value()) << "a modal keeps the microphone muted";
  voice->isPresentingModal.send(false);
  EXPECT_FALSE(voice->speechStreamer().isMuted.value());
  EXPECT_EQ(events("voice_mode_muted").size(), 2u);

  voice->deafen.send(true);
  EXPECT_FLOAT_EQ(voice->speechSynthesizer().mixerOutputVolume(), 0.0f);
  voice->deafen.send(false);
  EXPECT_FLOAT_EQ(voice->speechSynthesizer().mixerOutputVolume(), audioSession.outputVolume());
  // Interrupting fades instead.
  server(R"({"type":"input_audio_buffer.speech_started"})");
  EXPECT_TRUE(voice->speechSynthesizer().isFading());
  loop.advance(1s);
  EXPECT_FLOAT_EQ(voice->speechSynthesizer().mixerOutputVolume(), 0.0f);
}

TEST_F(VoiceManagerTest, MicrophoneAudioStreamsAsInt16At24kHz) {
  connectAndReady();
  loop.advance(2s);
  auto appends = sent("input_audio_buffer.append");
  ASSERT_FALSE(appends.empty());
  std::size_t bytes = 0;
  for (const auto& a : appends) bytes += foundation::base64Decode(a["audio"].get<std::string>())->size();
  // About two seconds of 16-bit mono at 24 kHz, less what the tap still holds.
  EXPECT_GT(bytes, 60000u);
  EXPECT_LE(bytes, 96000u);
  voice->isCutScenePlaying = true;
  const std::size_t before = appends.size();
  loop.advance(2s);
  EXPECT_EQ(sent("input_audio_buffer.append").size(), before);
}

TEST_F(VoiceManagerTest, ZeroRateMicrophoneIsReportedAndTheCallGoesOn) {
  captureRate = 0;
  connectAndReady();
  EXPECT_EQ(voice->audioSetupError.value(), ZorbSpeechError::inputFormatZeroSampleRate);
  auto errors = events("voice_mode_error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(std::get<std::string>(*errors[0].properties["route"]), "Speaker");
  EXPECT_TRUE(voice->isConnected.value());
}

TEST_F(VoiceManagerTest, TypedTurnSendsItemThenResponseAndKeepsTextOutOfSharedAnalytics) {
  connectAndReady();
  voice->sendTextMessage("");
  EXPECT_TRUE(sent("conversation.item.create").empty());
  voice->sendTextMessage("What is a fox?");
  loop.runUntilIdle();
  auto items = sent("conversation.item.create");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["item"]["content"][0]["text"], "What is a fox?");
  EXPECT_EQ(items[0]["item"]["content"][0]["type"], "input_text");
  EXPECT_EQ(sent("response.create").size(), 1u);
  ASSERT_EQ(voice->messages().size(), 1u);
  EXPECT_TRUE(voice->messages()[0].isTextInput);
  for (const auto& e : events("voice_mode_send_text")) {
    const bool hasText = e.properties.count("text") > 0;
    EXPECT_EQ(hasText, e.trackers == telemetry::Trackers{AllowedTracker::mixpanel});
  }
  EXPECT_EQ(events("voice_mode_send_text").size(), 2u);
}

TEST_F(VoiceManagerTest, EndSessionReportsAndDisconnects) {
  connectAndReady();
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hello"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  server(R"({"type":"response.search.result","response_id":"r-1"})");  // an empty reply
  const std::size_t socket = sockets.count() - 1;
  voice->endSession();
  loop.runUntilIdle();
  auto ended = events("voice_mode_ended");
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(std::get<std::int64_t>(*ended[0].properties["user_messages_count"]), 1);
  EXPECT_EQ(std::get<std::int64_t>(*ended[0].properties["zorb_messages_count"]), 0);
  EXPECT_EQ(std::get<bool>(*ended[0].properties["no_response"]), true);
  EXPECT_TRUE(voice->messages().empty());
  EXPECT_FALSE(voice->isConnected.value());
  EXPECT_FALSE(voice->speechStreamer().isStreaming.value());
  EXPECT_EQ(sockets.at(socket)->closes.size(), 1u);
  EXPECT_EQ(events("voice_mode_camera_tapped").size(), 1u);
  // The message texts go to product analytics only.
  for (const auto& e : analytics) {
    if (e.properties.count("text")) {
      EXPECT_EQ(e.trackers, telemetry::Trackers{AllowedTracker::mixpanel}) << e.name;
    }
  }
  // A stray end reports nothing more.
  voice->endSession();
  EXPECT_EQ(events("voice_mode_ended").size(), 1u);
}

TEST_F(VoiceManagerTest, SessionReportFindsUnansweredTurns) {
  make();
  const auto at = [&](double secondsAgo) { return foundation::Date::fromUnixSeconds(foundation::Date::now(clock).timeIntervalSince1970() - secondsAgo); };
  ZorbSpeechMessage first = ZorbSpeechMessage::spokenText("one", std::nullopt, at(40));
  first.respondedAt = at(40);
  ZorbSpeechMessage second = ZorbSpeechMessage::spokenText(std::string(300, 'x'), std::nullopt, at(15));
  second.respondedAt = at(28);
  voice->reportSessionMessages({first, second});
  auto noAnswer = events("voice_mode_no_answer");
  ASSERT_EQ(noAnswer.size(), 3u);  // between the two, then the ending one (twice: with and without text)
  EXPECT_NEAR(std::get<double>(*noAnswer[0].properties["latency"]), 12, 1e-6);
  EXPECT_NEAR(std::get<double>(*noAnswer[1].properties["latency"]), 15, 1e-6);
  EXPECT_EQ(std::get<std::string>(*noAnswer[1].properties["text"]).size(), 255u);
  EXPECT_EQ(noAnswer[1].trackers, telemetry::Trackers{AllowedTracker::mixpanel});
  // A single message never counts as unanswered.
  analytics.clear();
  voice->reportSessionMessages({first});
  EXPECT_TRUE(events("voice_mode_no_answer").empty());
}

TEST_F(VoiceManagerTest, CardsFollowUpsAndBadInput) {
  connectAndReady();
  std::vector<std::shared_ptr<FollowUpSuggestion>> followUps;
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Look");
  const std::string card = R"({"id":"c1","cardType":"citation_card","url":"https://example.com"})";
  const auto output = [&](const std::string& json) {
    server(nlohmann::json{{"type", "response.zorb.output"}, {"response_id", "r-1"}, {"card_attachment", json}}.dump());
  };
  output(card);
  output(card);
  output("{not json");
  ASSERT_TRUE(voice->messages().back().zorbCards);
  EXPECT_EQ(voice->messages().back().zorbCards->size(), 1u);
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("Skip adding ZorbCard", 0) == 0; }));
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const std::string& l) { return l.rfind("Failed to create card", 0) == 0; }));
  server(R"({"type":"response.zorb.output","response_id":"r-1","follow_ups":[{"label":"More?","properties":{"followUpType":"x"}}]})");
  EXPECT_EQ(voice->followUpSuggestions.value().size(), 1u);

  // Events of another response, missing fields, undecodable frames and odd audio change nothing.
  const auto before = voice->messages();
  transcriptDelta("r-other", "ghost");
  server(R"({"type":"response.audio_transcript.delta","response_id":"r-1"})");
  server(R"({"type":"response.created"})");
  server(R"({"type":"no.such.type"})");
  server("not json at all");
  server(nlohmann::json{{"type", "response.audio.delta"}, {"response_id", "r-1"}, {"rid", "odd"}, {"delta", foundation::base64Encode(std::string("abc"))}}.dump());
  EXPECT_EQ(voice->messages(), before);
  EXPECT_EQ(voice->lastRequestId(), "r-1");

  // "timeout" closes voice mode.
  server(R"({"type":"error","code":"timeout","message":"idle"})");
  EXPECT_EQ(closedAudioMode, 1);
  EXPECT_EQ(events("voice_mode_error").size(), 1u);
}

TEST_F(VoiceManagerTest, BoundingBoxesReachTheOverlayWhenEnabled) {
  gates.insert("voice_mode_objects_highlighting_enabled");
  defaults->set("objectsHighlightingEnabled", true);
  connectAndReady();
  std::vector<UnitRect> boxes;
  auto sub = voice->drawBoundingBox.sink([&](const UnitRect& r) { boxes.push_back(r); });
  server(R"j({"type":"response.function_call_arguments.delta","call_id":"bbox","delta":"BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60])"})j");
  server(R"j({"type":"response.function_call_arguments.delta","call_id":"other","delta":"BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60])"})j");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NEAR(boxes[0].x, 0.1, 1e-6);
  EXPECT_NEAR(boxes[0].height, 0.4, 1e-6);
}

TEST_F(VoiceManagerTest, CameraFramesGoOutOnlyWhileTheCameraIsOn) {
  connectAndReady();
  FakeCamera camera;
  camera.frame = foundation::Data{0xFF, 0xD8, 0xFF, 0xD9};
  voice->setCameraModel(&camera);
  voice->setCameraEnabled(std::nullopt);
  loop.advance(150ms);
  EXPECT_TRUE(camera.running);
  EXPECT_TRUE(voice->enableCamera.value());
  auto visions = sent("session.update");
  EXPECT_EQ(visions.back()["session"]["enable_vision"], true);
  loop.advance(2s);
  const std::size_t frames = sent("input_image.update").size();
  EXPECT_GE(frames, 2u);
  EXPECT_EQ(sent("input_image.update").back()["image"], foundation::base64Encode(*camera.frame));
  // Once the camera is off, no tick sends a picture.
  voice->setCameraEnabled(false);
  loop.advance(3s);
  EXPECT_EQ(sent("input_image.update").size(), frames);
  EXPECT_FALSE(camera.running);
  EXPECT_FALSE(voice->hasFrameTimer());

  // Denied access asks for the sheet only while the camera is off.
  camera.auth = VoiceCamera::Authorization::denied;
  voice->setCameraEnabled(std::nullopt);
  EXPECT_TRUE(camera.sheet);
  camera.auth = VoiceCamera::Authorization::restricted;
  camera.sheet = false;
  voice->setCameraEnabled(std::nullopt);
  EXPECT_FALSE(camera.sheet);
}

TEST_F(VoiceManagerTest, SettingChangesSendTheirPartialUpdates) {
  gates.insert("voice_mode_objects_highlighting_enabled");
  connectAndReady();
  const auto lastUpdate = [&] { return sent("session.update").back()["session"]; };
  defaults->set("voiceSpeed", 1.5);
  loop.runUntilIdle();
  EXPECT_EQ(lastUpdate()["playback_speed"], 1.5);
  EXPECT_FALSE(lastUpdate().contains("instructions"));
  EXPECT_EQ(lastUpdate()["keep_context"], false);
  defaults->set("enableAdvancedListening", true);
  loop.runUntilIdle();
  EXPECT_EQ(lastUpdate()["enable_advanced_listening"], true);
  EXPECT_FALSE(lastUpdate().contains("playback_speed"));
  // Highlighting on with the camera off: boxes stay off, the server hears the setting.
  defaults->set("objectsHighlightingEnabled", true);
  loop.runUntilIdle();
  EXPECT_FALSE(voice->objectHighlightingEnabled.value());
  EXPECT_EQ(lastUpdate()["enable_vlm_bbox"], true);
  // A new voice sends the whole session again.
  defaults->set("voiceModeSelectedVoice", std::string("Rex"));
  loop.runUntilIdle();
  EXPECT_EQ(lastUpdate()["voice"], "v-rex");
  EXPECT_TRUE(lastUpdate().contains("instructions"));
  std::vector<std::string> types;
  for (const auto& e : events("voice_mode_changed_setting")) types.push_back(std::get<std::string>(*e.properties.at("type")));
  EXPECT_EQ(types, (std::vector<std::string>{"speed", "advanced_listening"}));
}

TEST_F(VoiceManagerTest, InterruptionsRestartTheMediaOnceThroughTheThrottle) {
  connectAndReady();
  const audio::AudioEngine* before = &voice->audioEngine();
  audioSession.interrupt(audio::AudioSession::Interruption::began);
  EXPECT_TRUE(voice->mediaInterruptedSubject.value());
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(200ms);
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(2s);
  EXPECT_EQ(finishedVoice, 1);
  EXPECT_EQ(begunVoice, std::vector<std::string>{"mediaServicesReset"});
  EXPECT_FALSE(voice->mediaInterruptedSubject.value());
  EXPECT_NE(&voice->audioEngine(), before);
  // An interruption that ends after its session was replaced restarts nothing.
  audioSession.interrupt(audio::AudioSession::Interruption::began);
  voice->endSession();
  audioSession.interrupt(audio::AudioSession::Interruption::ended);
  loop.advance(2s);
  EXPECT_EQ(begunVoice.size(), 1u);
}

TEST_F(VoiceManagerTest, CompanionsAreBuiltOnceAndAvailableByGate) {
  struct Step {
    const char* name;
    bool gateOn;
    bool flagUpdate;
    bool enabled;
  } steps[] = {
      {"fresh install, gate off", false, false, true},
      {"first flag update, gate off", false, true, false},
      {"gate on", true, true, true},
      {"gate off again", false, true, false},
  };
  companionsAvailable = true;
  make();
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.gateOn) {
      gates.insert("ios_avatars_enabled");
    } else {
      gates.erase("ios_avatars_enabled");
    }
    if (s.flagUpdate) flagsUpdated.send(std::monostate{});
    EXPECT_EQ(voice->enableAvatars.value(), s.enabled);
    EXPECT_NE(voice->companions(), nullptr);
    EXPECT_EQ(companionsBuilt, 1);
  }
  EXPECT_TRUE(defaults->boolValue("HasFirstConfigurationUpdate"));
  // A later start after an update with the gate off builds none.
  voice.reset();
  companionsBuilt = 0;
  make();
  EXPECT_FALSE(voice->enableAvatars.value());
  EXPECT_EQ(voice->companions(), nullptr);
  EXPECT_EQ(companionsBuilt, 0);
}

TEST_F(VoiceManagerTest, CompanionCallFollowsTheRealtimeEvents) {
  companionsAvailable = true;
  companion = "luna";
  connectAndReady();
  // The companion's own session configuration, with the context kept.
  const auto updates = sent("session.update");
  ASSERT_FALSE(updates.empty());
  EXPECT_EQ(updates.back()["session"].value("voice", ""), "companion-voice");
  EXPECT_EQ(companionCalls.front(), "start");
  companionCalls.clear();
  server(R"({"type":"input_audio_buffer.speech_started"})");
  server(R"({"type":"input_audio_buffer.speech_stopped"})");
  server(R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"hi luna"})");
  server(R"({"type":"response.created","response":{"id":"r-1"}})");
  transcriptDelta("r-1", "Hello");
  audioDelta("r-1", "rid-1");
  server(R"({"type":"response.function_call_arguments.done","call_id":"c-1","arguments":"{\"score\":3}"})");
  server(R"({"type":"response.function_call_arguments.done","arguments":"{\"score\":4}"})");  // no call id
  server(R"({"type":"response.audio.done","response_id":"r-1"})");
  loop.runUntilIdle();
  const std::vector<std::string> expected{"speaking", "timer",        "silent",          "timer",           "user: hi luna",
                                          "assistant: Hello", "timer", "call: {\"score\":3}", "finish r-1"};
  std::vector<std::string> calls;
  for (const auto& c : companionCalls) {
    if (c != "interrupt") calls.push_back(c);
  }
  EXPECT_EQ(calls, expected);
  EXPECT_NE(std::find(companionCalls.begin(), companionCalls.end(), "interrupt"), companionCalls.end());

  const auto transcript = voice->companionTranscript();
  ASSERT_EQ(transcript.size(), 2u);
  EXPECT_EQ(transcript[0].role, "user");
  EXPECT_EQ(transcript[0].content, "hi luna");
  EXPECT_EQ(transcript[1].role, "companion");
  EXPECT_EQ(transcript[0].timestamp,
            static_cast<std::int64_t>(voice->messages()[0].createdAt.timeIntervalSince1970() * 1000));
  EXPECT_GT(transcript[0].timestamp, 1'600'000'000'000);  // milliseconds, not seconds
  voice->endSession();
  EXPECT_EQ(companionCalls.back(), "stop");
}

TEST_F(VoiceManagerTest, CaptureModeEndsTheCallThenOpensTheShareSheet) {
  struct Case {
    const char* name;
    bool available;
    bool shareMode, engineReady;
    std::optional<std::string> error;
    bool ended, sheet;
    const char* log;
  } cases[] = {
      {"no recorder", false, false, true, std::nullopt, false, false,
       "Trying to switch to capture mode but ReviewController is nil"},
      {"engine not ready", true, false, false, std::nullopt, false, false,
       "Failed to start capture mode: ReviewController cannot start"},
      {"already sharing", true, true, true, std::nullopt, false, false,
       "Failed to start capture mode: ReviewController cannot start"},
      {"recorder fails", true, false, true, std::string("no frames"), true, false, "Failed to start capture mode: no frames"},
      {"shares", true, false, true, std::nullopt, true, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    voice.reset();
    logs.clear();
    analytics.clear();
    companionCalls.clear();
    companionsAvailable = c.available;
    companionState = {c.shareMode, c.engineReady, c.error};
    companion = "luna";
    connectAndReady();
    voice->switchToCaptureMode();
    loop.runUntilIdle();
    EXPECT_EQ(events("voice_mode_ended").size(), c.ended ? 1u : 0u);
    EXPECT_EQ(voice->isActiveSession(), !c.ended);
    EXPECT_EQ(voice->showCharacterShareSheet.value(), c.sheet);
    if (c.log) {
      EXPECT_NE(std::find(logs.begin(), logs.end(), c.log), logs.end());
    }
    if (c.ended) {
      EXPECT_NE(std::find(companionCalls.begin(), companionCalls.end(), "skip intro"), companionCalls.end());
    }
  }
}

TEST_F(VoiceManagerTest, ReadySessionRequestsTheLiveActivityAndItsEndEndsIt) {
  withActivities = true;
  start();
  deliver(WebSocketEvent::Connected{});
  const auto running = [this] {
    std::vector<activities::ActivityRecord> out;
    for (const auto& a : activityCenter.activities(SpeechActivityAttributes::kActivityType)) {
      if (a.active) out.push_back(a);
    }
    return out;
  };
  EXPECT_TRUE(running().empty());
  server(R"({"type":"session.updated"})");
  ASSERT_EQ(running().size(), 1u);
  server(R"({"type":"session.updated"})");  // ready once
  EXPECT_EQ(running().size(), 1u);
  voice->muted.send(true);
  loop.runUntilIdle();
  EXPECT_EQ(running().at(0).contentState.value("muted", false), true);
  voice->endSession();
  EXPECT_TRUE(running().empty());
}

TEST(BoundingBoxTest, ParsesTheFirstCallOrNothing) {
  struct Case {
    const char* text;
    std::optional<UnitRect> rect;
  };
  const std::vector<Case> cases = {
      {"see BBoxFunctionCall(entity=cup, bounding_box=[10, 20, 30, 60]) there", UnitRect{0.1, 0.2, 0.2, 0.4}},
      {"BBoxFunctionCall(entity=cup,bounding_box=[10,20,10,60])", UnitRect{0.1, 0.2, 0, 0.4}},
      {"BBoxFunctionCall(entity=cup, bounding_box=[150, 0, 150, 0])", UnitRect{1.5, 0, 0, 0}},
      {"BBoxFunctionCall(entity=cup, bounding_box=[ 10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[10 , 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=, bounding_box=[10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=a,b, bounding_box=[10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[-10, 20, 30, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[30, 20, 10, 60])", std::nullopt},
      {"BBoxFunctionCall(entity=cup, bounding_box=[1.2.3, 20, 30, 60])", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto rect = parseBoundingBox(c.text);
    ASSERT_EQ(rect.has_value(), c.rect.has_value());
    if (!rect) continue;
    EXPECT_NEAR(rect->x, c.rect->x, 1e-6);
    EXPECT_NEAR(rect->y, c.rect->y, 1e-6);
    EXPECT_NEAR(rect->width, c.rect->width, 1e-6);
    EXPECT_NEAR(rect->height, c.rect->height, 1e-6);
  }
}

TEST(HapticsTest, TapSequenceAndTimeOfDay) {
  const HapticPattern one = tapSequence(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_DOUBLE_EQ(one[0].relativeTime, 0.01);
  EXPECT_FLOAT_EQ(one[0].intensity, 0.15f);
  std::vector<HapticPattern> played;
  HapticManager none(false, [&](const HapticPattern& p) { played.push_back(p); });
  none.playTapSequence(11);
  EXPECT_TRUE(played.empty());
  EXPECT_EQ(timeOfDaySentence(22), "It's currently evening.");
  EXPECT_EQ(timeOfDaySentence(12), "");
  EXPECT_EQ(timeOfDaySentence(4), "It's the middle of the night.");
  EXPECT_EQ(timeOfDaySentence(8), "It's currently early in the morning.");
}

}  // namespace
}  // namespace zorb::voice
