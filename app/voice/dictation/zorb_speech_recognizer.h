// ZorbSpeechRecognizer: the dictation controller behind the composer's
// dictation button. It captures the microphone while a dictation runs,
// hands every buffer to one recognizer (as captured, and as 24000 Hz mono
// 16-bit bytes), publishes the recognizer's transcript joined to the text the
// composer held at the start, reports analytics, and stops a dictation by
// itself after the maximum duration.
//
// The recognizer is chosen once, at creation, by the gate
// "orda_dictation_enabled": the own speech-to-text socket when it passes, the
// on-device recognizer otherwise.
//
// A stop that arrives while the engine is still being prepared is
// remembered: the engine that preparation returns afterwards is stopped at
// once instead of being kept.
//
// Threading: lives on the main loop; `startDictation`, `finishDictation` and
// every change of the published state happen there. The engine is prepared on
// the background executor; the capture tap runs on the engine's capture
// thread and only sends on the recognizer's input.
// Ownership: owns the recognizer and the engine of the running dictation;
// borrows the loop, the background executor and the audio session.
//
//   ZorbSpeechRecognizer dictation(loop, pool, services);
//   dictation.startDictation("Hello");
//   auto sub = dictation.fullText.sink([&](const std::string& t) { field.setText(t); });
//   dictation.finishDictation();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/dictation/audio_sample_format.h"
#include "app/voice/dictation/audio_session_settings.h"
#include "app/voice/dictation/zorb_speech_recognizer_type.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

class ZorbSpeechRecognizer {
 public:
  struct Services {
    // One app log line; the app log when empty.
    std::function<void(std::string_view line, telemetry::LogLevel level)> log;
    // One analytics event; dropped when empty.
    std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                       const telemetry::Trackers& trackers)>
        logEvent;
    // The gate "orda_dictation_enabled", read once at creation.
    std::function<bool()> ordaDictationEnabled;
    // "dictation_max_duration" of the parameter store "composition", seconds.
    std::function<std::optional<std::int64_t>()> dictationMaxDuration;
    std::function<std::unique_ptr<ZorbSpeechRecognizerType>()> makeOrdaRecognizer;
    std::function<std::unique_ptr<ZorbSpeechRecognizerType>()> makeAppleRecognizer;
    // A new capture engine for each dictation.
    std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
    audio::AudioSession* audioSession = nullptr;
    // The user-facing text of an error; its message when empty.
    std::function<std::string(const Error&)> readableDescription;
  };

  static constexpr std::int64_t kDefaultMaxDurationSeconds = 300;
  static constexpr std::uint32_t kTapBufferSize = 8196;

  ZorbSpeechRecognizer(runtime::MainLoop& mainLoop, runtime::Executor& background, Services services);
  ~ZorbSpeechRecognizer();
  ZorbSpeechRecognizer(const ZorbSpeechRecognizer&) = delete;
  ZorbSpeechRecognizer& operator=(const ZorbSpeechRecognizer&) = delete;

  double targetSampleRate = 24000;
  AudioSampleFormat targetFormat = AudioSampleFormat::int16;
  runtime::CurrentValueSubject<std::string> transcript{std::string()};
  runtime::CurrentValueSubject<std::string> fullText{std::string()};
  runtime::CurrentValueSubject<bool> isTranscribing{false};

  const std::string& existingText() const { return existingText_; }
  std::optional<runtime::Clock::TimePoint> dictationStartTime() const { return dictationStartTime_; }
  const std::optional<AudioSessionSettings>& prevAudioSettings() const { return prevAudioSettings_; }
  bool hasAudioEngine() const { return audioEngine_ != nullptr; }
  // How far the running dictation's microphone is into what it hears
  // (audio::AudioInputNode::sourcePosition): everything before it has been
  // handed to the recognizer. None until the dictation's engine is
  // prepared, and once it stopped.
  std::optional<std::uint64_t> capturePosition() const;
  ZorbSpeechRecognizerType& speechRecognizer() const { return *speechRecognizer_; }
  // "deepgram", "orda" or "apple"; the analytics property "type".
  std::string recognizerTypeName() const;

  // Begins a dictation after the composer's `existingText`.
  void startDictation(std::string existingText);
  // Ends the dictation and reports "dictation_finished" when a start time is
  // set; may be called when nothing runs (then it only stops again).
  void finishDictation();

  // Steps, public for tests.
  void applyTranscript(const std::string& text);
  std::optional<std::string> convertToTargetFormat(const audio::PcmBuffer& buffer, audio::AudioFormat inputFormat) const;

 private:
  struct Prepared {
    std::unique_ptr<audio::AudioEngine> engine;
    AudioSessionSettings settings;
  };
  void startRecognition();
  void stopRecording();
  Result<Prepared> prepareAudioEngine();
  void handleOutputEvent(const ZorbSpeechRecognizerOutputEvent& event);
  void log(std::string_view line, telemetry::LogLevel level) const;
  void report(const std::string& name, telemetry::AnalyticsProperties properties) const;

  runtime::MainLoop& loop_;
  runtime::Executor& background_;
  Services services_;
  std::string existingText_;
  std::optional<runtime::Clock::TimePoint> dictationStartTime_;
  runtime::Cancellable durationFinishTask_;
  std::unique_ptr<audio::AudioEngine> audioEngine_;
  std::optional<AudioSessionSettings> prevAudioSettings_;
  std::unique_ptr<ZorbSpeechRecognizerType> speechRecognizer_;
  runtime::Cancellable outputSubscription_;
  // Counts starts and stops, so a preparation finishing after a stop knows
  // its engine is no longer wanted.
  std::uint64_t generation_ = 0;
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace zorb::voice
