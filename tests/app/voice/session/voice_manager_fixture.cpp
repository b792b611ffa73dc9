/*
 * Builds a voice manager whose services are answered from the fixture's fields, then plays the
 * server's side of the connection. make() fills in the services, start() begins a session, and
 * connectAndReady() adds the two server steps that make it ready. Incoming frames pass through
 * deliver(), which runs the loop until idle, so a test can check the effects on its next line.
 * Results are read back from the frames written to the sockets and from the lists that the service
 * callbacks fill.
 */
#include "tests/app/voice/session/voice_manager_fixture.h"

#include "app/cards/card_parsers.h"

namespace zorb::voice::testing {

using namespace std::chrono_literals;
using websocket::WebSocketEvent;

// Stores a speed, a voice and a personality that kConfig knows before any manager exists, so a
// test starts from settings that are set unless it removes them.
VoiceManagerTest::VoiceManagerTest() : loop(clock) {
  defaults = std::move(*foundation::UserDefaults::open(dir / "settings.json"));
  defaults->set("voiceSpeed", 1.0);
  defaults->set("voiceModeSelectedVoice", std::string("Ara"));
  defaults->set("voicePersonalityID", std::string("assistant"));
}

// The callbacks capture the fixture and read its fields when called, so most fields can still be
// changed after make(). A manager already in place is destroyed only once the new one is built;
// tests that need it gone earlier reset voice first.
void VoiceManagerTest::make() {
  VoiceManager::Services s;
  s.log = [this](std::string_view line, telemetry::LogLevel level) {
    logs.emplace_back(line);
    // Error lines go into both lists, so logs stays complete and in order.
    if (level == telemetry::LogLevel::error) errorLogs.emplace_back(line);
  };
  s.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                      const telemetry::Trackers& t) { analytics.push_back({name, p.value_or(telemetry::AnalyticsProperties{}), t}); };
  s.checkGate = [this](std::string_view g) { return gates.count(std::string(g)) > 0; };
  s.voiceModeConfig = [this]() -> std::optional<foundation::Json> {
    if (!configText) return std::nullopt;
    // The text is parsed anew on each request. With exceptions turned off, malformed text gives a
    // discarded JSON value and does not throw into the manager.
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
    // Replaces the rate set just above, so a test can run the microphone at another rate while the
    // output stays at 24000.
    devices.capture.format.sampleRate = captureRate;
    return std::make_unique<audio::AudioEngine>(loop, devices);
  };
  s.audioSession = &audioSession;
  s.parseCard = [this](const std::string& json) { return cards::sharedZorbCardDecoder()->fromJSONString(json, models::Date::now(clock)); };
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
  // Reads voice, which is set only by the assignment below, so it can be answered only after the
  // constructor has returned.
  s.selectedConversationID = [this] { return voice->conversationId(); };
  voice = std::make_unique<VoiceManager>(loop, s);
}

void VoiceManagerTest::start() {
  // An existing manager is kept, so a second start() opens the next session on the same object.
  if (!voice) make();
  voice->startSession();
  loop.runUntilIdle();
}

void VoiceManagerTest::connectAndReady() {
  start();
  deliver(WebSocketEvent::Connected{});
  server(R"({"type":"session.updated"})");
}

void VoiceManagerTest::deliver(websocket::WebSocketEvent::Value value) {
  // The frame goes to the newest socket at the time of the call, so after a reconnect the older
  // sockets get nothing.
  sockets.latest()->deliver(std::move(value));
  loop.runUntilIdle();
}

void VoiceManagerTest::server(const std::string& json) { deliver(WebSocketEvent::Text{json}); }

// Makes 24 samples per millisecond, low byte first: 100 ms are 2400 samples or 4800 bytes. The
// sign changes every 12 samples, which is a square wave of 1 kHz at 24000 samples per second.
void VoiceManagerTest::audioDelta(const std::string& response, const std::string& rid, int ms) {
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

void VoiceManagerTest::transcriptDelta(const std::string& response, const std::string& text, double start) {
  server(nlohmann::json{{"type", "response.audio_transcript.delta"}, {"response_id", response}, {"delta", text},
                        {"start_time", start}}
             .dump());
}

std::vector<nlohmann::json> VoiceManagerTest::sent(const std::string& type, std::size_t socket) const {
  std::vector<nlohmann::json> out;
  // SIZE_MAX, the default, stands for the newest socket; any other value is an index in order of
  // creation.
  const auto& record = socket == SIZE_MAX ? sockets.latest() : sockets.at(socket);
  for (const auto& frame : record->written) {
    auto j = nlohmann::json::parse(frame);
    if (j.value("type", "") == type) out.push_back(j);
  }
  return out;
}

bool VoiceManagerTest::advanceUntilAcks(std::size_t n) {
  // At most 300 steps of 10 ms, so it gives up after 3 virtual seconds. The comparison after it is
  // exact: more than n acknowledgements in the last step also give false.
  for (int i = 0; i < 300 && sent("response.audio.delta.playback_completed").size() < n; ++i) loop.advance(10ms);
  return sent("response.audio.delta.playback_completed").size() == n;
}

std::vector<Logged> VoiceManagerTest::events(const std::string& name) const {
  std::vector<Logged> out;
  for (const auto& e : analytics) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

}  // namespace zorb::voice::testing
