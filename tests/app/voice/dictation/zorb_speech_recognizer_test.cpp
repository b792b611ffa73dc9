#include "app/voice/dictation/zorb_speech_recognizer.h"

#include <gtest/gtest.h>

#include "app/voice/dictation/zorb_speech_recognizer_error.h"
#include "app/voice/dictation/scripted_recognizer.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;
using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;

struct Event {
  std::string name;
  telemetry::AnalyticsProperties properties;
};

std::string text(const telemetry::AnalyticsProperties& p, const std::string& key) {
  auto it = p.find(key);
  if (it == p.end() || !it->second) return "<none>";
  if (const auto* s = std::get_if<std::string>(&*it->second)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&*it->second)) return std::to_string(*i);
  return "<other>";
}

struct Harness {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  audio::AudioSession session;
  std::vector<Event> events;
  std::vector<std::string> logLines;
  bool gate = false;
  std::optional<std::int64_t> maxDuration;
  ScriptedRecognizer* recognizer = nullptr;
  audio::VirtualAudioDevices devices = [] {
    audio::VirtualAudioDevices d;
    d.capture.kind = audio::CaptureSource::Kind::tone;
    return d;
  }();
  std::function<void(audio::AudioEngine&)> adjustEngine;

  std::unique_ptr<ZorbSpeechRecognizer> make() {
    ZorbSpeechRecognizer::Services services;
    services.log = [this](std::string_view line, telemetry::LogLevel) { logLines.emplace_back(line); };
    services.logEvent = [this](const std::string& name, const std::optional<telemetry::AnalyticsProperties>& p,
                               const telemetry::Trackers&) { events.push_back({name, p.value_or(telemetry::AnalyticsProperties{})}); };
    services.ordaDictationEnabled = [this] { return gate; };
    services.dictationMaxDuration = [this] { return maxDuration; };
    services.makeAppleRecognizer = [this] {
      auto r = std::make_unique<ScriptedRecognizer>(ZorbSpeechRecognizerType::Kind::apple);
      recognizer = r.get();
      return r;
    };
    services.makeOrdaRecognizer = [this] {
      auto r = std::make_unique<ScriptedRecognizer>(ZorbSpeechRecognizerType::Kind::orda);
      recognizer = r.get();
      return r;
    };
    services.makeAudioEngine = [this] {
      auto engine = std::make_unique<audio::AudioEngine>(loop, devices);
      if (adjustEngine) adjustEngine(*engine);
      return engine;
    };
    services.audioSession = &session;
    return std::make_unique<ZorbSpeechRecognizer>(loop, loop, std::move(services));
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.name);
    return names;
  }
};

struct DictationFixture : ::testing::Test, Harness {};

TEST_F(DictationFixture, GateChoosesTheRecognizerOnceAndNamesItInAnalytics) {
  for (bool on : {false, true}) {
    gate = on;
    events.clear();
    auto dictation = make();
    gate = !on;  // a later change does not matter
    dictation->startDictation("");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].name, "dictation_started");
    EXPECT_EQ(text(events[0].properties, "type"), on ? "orda" : "apple");
    dictation->finishDictation();
    loop.runUntilIdle();
  }
}

TEST_F(DictationFixture, CapturedAudioReachesTheRecognizerInBothForms) {
  auto dictation = make();
  dictation->startDictation("Hello");
  EXPECT_EQ(recognizer->count<Input::Start>(), 1);
  EXPECT_EQ(session.category(), "soloAmbient");  // preparation has not run yet
  EXPECT_EQ(dictation->capturePosition(), std::nullopt);
  loop.advance(1s);
  EXPECT_TRUE(dictation->hasAudioEngine());
  // The microphone is as far into its source as the buffers handed on.
  EXPECT_EQ(dictation->capturePosition(), std::optional<std::uint64_t>(5 * 8196));
  EXPECT_EQ(session.category(), "playAndRecord");
  EXPECT_EQ(session.mode(), "voiceChat");
  EXPECT_EQ(session.options(), 44u);
  EXPECT_TRUE(session.isActive());
  EXPECT_EQ(recognizer->count<Input::BufferData>(), 5);
  ASSERT_EQ(recognizer->count<Input::AudioData>(), 5);
  for (const auto& e : recognizer->received) {
    if (const auto* audio = e.get<Input::AudioData>()) {
      EXPECT_EQ(audio->bytes.size(), 8196u);
    }
    if (const auto* buffer = e.get<Input::BufferData>()) {
      EXPECT_EQ(buffer->buffer->frameLength(), 8196u);
    }
  }
  EXPECT_EQ(dictation->prevAudioSettings()->category, "soloAmbient");

  clock.advance(2s);
  dictation->finishDictation();
  EXPECT_EQ(recognizer->count<Input::Finish>(), 1);
  EXPECT_FALSE(dictation->hasAudioEngine());
  EXPECT_EQ(dictation->capturePosition(), std::nullopt);
  loop.runUntilIdle();
  EXPECT_EQ(session.category(), "soloAmbient");
  EXPECT_EQ(session.options(), audio::AudioSession::kMixWithOthers);
  EXPECT_FALSE(session.isActive());
  ASSERT_EQ(eventNames(), (std::vector<std::string>{"dictation_started", "dictation_finished"}));
  EXPECT_EQ(text(events[1].properties, "duration"), "3");
  loop.advance(1s);
  EXPECT_EQ(recognizer->count<Input::BufferData>(), 5);
}

TEST_F(DictationFixture, TranscriptsJoinTheExistingTextAndStopKeepsTheFullText) {
  static const struct {
    std::string existing, transcript, full;
  } cases[] = {
      {"", "hello world", "hello world"},
      {"Dear Bob,", "thanks", "Dear Bob, thanks"},
      {"Dear Bob,", "", "Dear Bob,"},
  };
  for (const auto& c : cases) {
    auto dictation = make();
    dictation->startDictation(c.existing);
    recognizer->send(Output::started());
    loop.runUntilIdle();
    EXPECT_TRUE(dictation->isTranscribing.value());
    recognizer->send(Output::transcript("partial"));
    recognizer->send(Output::transcript(c.transcript));
    loop.runUntilIdle();
    EXPECT_EQ(dictation->transcript.value(), c.transcript);
    EXPECT_EQ(dictation->fullText.value(), c.full);
    dictation->finishDictation();
    loop.runUntilIdle();
    EXPECT_EQ(dictation->transcript.value(), "");
    EXPECT_FALSE(dictation->isTranscribing.value());
    EXPECT_EQ(dictation->fullText.value(), c.full);
  }
}

TEST_F(DictationFixture, FinishedEventOnlyClearsTranscribing) {
  auto dictation = make();
  dictation->startDictation("");
  recognizer->send(Output::started());
  recognizer->send(Output::finished());
  loop.advance(1s);
  EXPECT_FALSE(dictation->isTranscribing.value());
  EXPECT_TRUE(dictation->hasAudioEngine());
  EXPECT_EQ(recognizer->count<Input::Finish>(), 0);
}

TEST_F(DictationFixture, MaximumDurationFinishesTheDictation) {
  static const struct {
    std::optional<std::int64_t> parameter;
    std::int64_t seconds;
  } cases[] = {{std::nullopt, 300}, {std::int64_t{5}, 5}};
  devices.capture.format = {8000, 1};  // minutes of capture stay cheap
  for (const auto& c : cases) {
    maxDuration = c.parameter;
    events.clear();
    auto dictation = make();
    dictation->startDictation("");
    loop.advance(std::chrono::seconds(c.seconds) - 1s);
    EXPECT_EQ(eventNames(), std::vector<std::string>{"dictation_started"});
    loop.advance(1s);
    ASSERT_EQ(eventNames(), (std::vector<std::string>{"dictation_started", "dictation_finished"}));
    EXPECT_EQ(text(events[1].properties, "duration"), std::to_string(c.seconds));
    EXPECT_FALSE(dictation->hasAudioEngine());
  }
}

TEST_F(DictationFixture, FinishingEarlyCancelsTheMaximumDuration) {
  maxDuration = 5;
  auto dictation = make();
  dictation->startDictation("");
  loop.advance(1s);
  dictation->finishDictation();
  loop.advance(10s);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"dictation_started", "dictation_finished"}));
}

TEST_F(DictationFixture, RecognizerErrorStopsAndReportsNoFinish) {
  auto dictation = make();
  dictation->startDictation("");
  loop.advance(1s);
  recognizer->send(Output::failed(Error("stt", "socket dropped")));
  loop.runUntilIdle();
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"dictation_started", "dictation_error"}));
  EXPECT_EQ(text(events[1].properties, "error"), "socket dropped");
  EXPECT_EQ(text(events[1].properties, "type"), "apple");
  EXPECT_FALSE(dictation->hasAudioEngine());
  EXPECT_FALSE(dictation->dictationStartTime().has_value());
  EXPECT_EQ(recognizer->count<Input::Finish>(), 1);
  EXPECT_NE(std::find(logLines.begin(), logLines.end(), "ZorbSpeechRecognizerType error: socket dropped"),
            logLines.end());
}

TEST_F(DictationFixture, DoubleFinishReportsTwiceFromTheSameStart) {
  auto dictation = make();
  dictation->startDictation("");
  loop.advance(2s);
  dictation->finishDictation();
  clock.advance(3s);
  dictation->finishDictation();
  ASSERT_EQ(eventNames(), (std::vector<std::string>{"dictation_started", "dictation_finished", "dictation_finished"}));
  EXPECT_EQ(text(events[1].properties, "duration"), "2");
  EXPECT_EQ(text(events[2].properties, "duration"), "5");
  EXPECT_EQ(recognizer->count<Input::Finish>(), 2);
}

// The preparation runs after the stop: its engine must not keep capturing.
TEST_F(DictationFixture, StopDuringPreparationStopsTheLateEngine) {
  auto dictation = make();
  dictation->startDictation("");
  dictation->finishDictation();
  loop.advance(2s);
  EXPECT_FALSE(dictation->hasAudioEngine());
  EXPECT_EQ(recognizer->count<Input::BufferData>(), 0);
  EXPECT_EQ(session.category(), "soloAmbient");
  EXPECT_FALSE(session.isActive());
}

TEST_F(DictationFixture, FailedPreparationStopsWithoutAFinishedEvent) {
  static const struct {
    const char* name;
    std::function<void(Harness&)> arrange;
    std::vector<std::string> errorLines;
  } cases[] = {
      {"category", [](Harness& f) { f.session.failNextSetCategory(Error("session", "busy")); }, {}},
      {"activation", [](Harness& f) { f.session.failNextActivation(Error("session", "busy")); }, {}},
      {"no rate", [](Harness& f) { f.devices.capture.format = {0, 1}; },
       {"Incorrect inputFormat <1 ch, 0 Hz, Float32, deinterleaved>"}},
      {"start",
       [](Harness& f) { f.adjustEngine = [](audio::AudioEngine& e) { e.failStart(Error("hw", "gone")); }; },
       {"Failed to start audio engine: hw: gone"}},
      {"not running",
       [](Harness& f) { f.adjustEngine = [](audio::AudioEngine& e) { e.stayStoppedAfterStart(true); }; },
       {"Audio engine is not running"}},
  };
  for (const auto& c : cases) {
    Harness f;
    c.arrange(f);
    auto dictation = f.make();
    dictation->startDictation("");
    f.recognizer->send(Output::started());
    f.loop.advance(1s);
    EXPECT_FALSE(dictation->hasAudioEngine()) << c.name;
    EXPECT_FALSE(dictation->isTranscribing.value()) << c.name;
    EXPECT_EQ(f.recognizer->count<Input::Finish>(), 1) << c.name;
    EXPECT_EQ(f.eventNames(), std::vector<std::string>{"dictation_started"}) << c.name;
    ASSERT_FALSE(f.logLines.empty()) << c.name;
    EXPECT_EQ(f.logLines.back(), "Failed to prepare audio engine for speech recognition") << c.name;
    for (const auto& line : c.errorLines) {
      EXPECT_NE(std::find(f.logLines.begin(), f.logLines.end(), line), f.logLines.end()) << c.name << ": " << line;
    }
  }
}

}  // namespace
}  // namespace zorb::voice
