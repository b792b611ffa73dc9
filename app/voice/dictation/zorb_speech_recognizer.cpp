/*
 * Runs a dictation from microphone to composer text. startDictation() starts the chosen recognizer
 * and has prepareAudioEngine() build the engine on the background executor; the engine's tap then
 * feeds captured audio to the recognizer, whose output events return through handleOutputEvent()
 * and become the transcript and the full text. A failure, the time limit or a direct call ends in
 * finishDictation(), which tears everything down through stopRecording(). State is changed on the
 * main loop; generation_ marks engines that arrive after their dictation was stopped, and alive_
 * guards callbacks that may outlast the controller.
 */
#include "app/voice/dictation/zorb_speech_recognizer.h"

#include "app/voice/dictation/recognizer_support.h"
#include "platform/runtime/check.h"
#include "app/voice/audio/pcm_encoding.h"
#include "app/voice/dictation/zorb_speech_recognizer_error.h"
#include "app/voice/realtime/zorb_speech_error.h"

namespace zorb::voice {

namespace {

using Input = ZorbSpeechRecognizerInputEvent;
using Output = ZorbSpeechRecognizerOutputEvent;

}  // namespace

ZorbSpeechRecognizer::ZorbSpeechRecognizer(runtime::MainLoop& mainLoop, runtime::Executor& background,
                                           Services services)
    : loop_(mainLoop), background_(background), services_(std::move(services)) {
  // The choice is made once, here, so a later change of the setting affects only controllers
  // created afterwards. Without the hook the on-device recognizer is used.
  const bool orda = services_.ordaDictationEnabled && services_.ordaDictationEnabled();
  speechRecognizer_ = orda ? services_.makeOrdaRecognizer() : services_.makeAppleRecognizer();
  ZORB_DCHECK_MSG(speechRecognizer_ != nullptr, "the dictation controller needs a recognizer");
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  outputSubscription_ = speechRecognizer_->output().sink([this, alive](const Output& event) {
    // Handling waits for a later turn even when the event was sent on the main loop, so the finish
    // that a failure sends back does not run inside the recognizer's own send.
    loop_.async([this, alive, event] {
      auto token = alive.lock();
      if (token && token->load()) handleOutputEvent(event);
    });
  });
}

ZorbSpeechRecognizer::~ZorbSpeechRecognizer() {
  alive_->store(false);
  outputSubscription_.cancel();
  durationFinishTask_.cancel();
  if (audioEngine_) audioEngine_->stop();
}

void ZorbSpeechRecognizer::log(std::string_view line, telemetry::LogLevel level) const {
  logVoiceLine(services_.log, line, level);
}

void ZorbSpeechRecognizer::report(const std::string& name, telemetry::AnalyticsProperties properties) const {
  // Set last, so it overrides a "type" passed in by the caller.
  properties["type"] = telemetry::AnalyticsValue(recognizerTypeName());
  if (services_.logEvent) services_.logEvent(name, properties, telemetry::allTrackers());
}

std::string ZorbSpeechRecognizer::recognizerTypeName() const {
  loop_.assertCurrent();
  switch (speechRecognizer_->kind()) {
    case ZorbSpeechRecognizerType::Kind::deepgram:
      return "deepgram";
    case ZorbSpeechRecognizerType::Kind::orda:
      return "orda";
    case ZorbSpeechRecognizerType::Kind::apple:
      break;
  }
  return "apple";
}

void ZorbSpeechRecognizer::startDictation(std::string existingText) {
  loop_.assertCurrent();
  // Stored before recognition starts, so that the first transcript is already joined to the right
  // text.
  existingText_ = std::move(existingText);
  startRecognition();
  dictationStartTime_ = loop_.clock().now();
  report("dictation_started", {});
  std::int64_t seconds = kDefaultMaxDurationSeconds;
  // Falls back to the default when the hook is absent or returns no value.
  if (services_.dictationMaxDuration) seconds = services_.dictationMaxDuration().value_or(seconds);
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  durationFinishTask_ = loop_.scheduleTimer(std::chrono::seconds(seconds), false, [this, alive] {
    auto token = alive.lock();
    if (token && token->load()) finishDictation();
  });
}

// Starts the recognizer at once and the engine later: the engine is prepared on the background
// executor, then handed to the main loop, which adopts it only if this dictation is still the
// current one.
void ZorbSpeechRecognizer::startRecognition() {
  speechRecognizer_->input().send(Input::start());
  // stopRecording() raises the counter. A start that captured 4 and was stopped meanwhile finds 5
  // when its engine is ready, and the engine is discarded.
  const std::uint64_t generation = generation_;
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  background_.post([this, alive, generation] {
    auto token = alive.lock();
    if (!token || !token->load()) return;
    // The shared pointer lets the closures pass the result along without copying the engine's
    // owner.
    auto prepared = std::make_shared<Result<Prepared>>(prepareAudioEngine());
    loop_.async([this, alive, generation, prepared] {
      auto token = alive.lock();
      if (!token || !token->load()) {
        // The controller is gone and never adopted this engine, so its destructor could not stop
        // it; that has to happen here.
        if (prepared->ok()) (*prepared)->engine->stop();
        return;
      }
      if (!prepared->ok()) {
        // The recognizer has already been sent start, so it needs the finish that stopRecording()
        // sends even though no audio was captured.
        stopRecording();
        isTranscribing.send(false);
        log("Failed to prepare audio engine for speech recognition", telemetry::LogLevel::warning);
        return;
      }
      if (generation != generation_) {
        // The dictation was stopped while its engine was being prepared:
        // the late engine is stopped and the session's category restored.
        (*prepared)->engine->stop();
        if (services_.audioSession) {
          auto& session = *services_.audioSession;
          if (session.setCategory((*prepared)->settings.category, session.mode(), audio::AudioSession::kMixWithOthers)
                  .ok()) {
            (void)session.setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
          }
        }
        return;
      }
      audioEngine_ = std::move((*prepared)->engine);
      prevAudioSettings_ = (*prepared)->settings;
    });
  });
}

// Runs on the background executor and leaves audioEngine_ alone; the engine and the earlier
// session settings travel back in the result. An error at a required step ends the preparation,
// while a failure to enable voice processing is only logged.
Result<ZorbSpeechRecognizer::Prepared> ZorbSpeechRecognizer::prepareAudioEngine() {
  Prepared prepared;
  prepared.engine = services_.makeAudioEngine();
  audio::AudioSession* session = services_.audioSession;
  // Must be read before setCategory() below, or the settings kept for restoring would be
  // dictation's own.
  if (session) prepared.settings = {session->category(), session->mode(), session->options()};
  log("ZorbSpeechRecognizer set AVAudioSession active", telemetry::LogLevel::info);
  if (session) {
    if (auto set = session->setCategory("playAndRecord", "voiceChat",
                                        audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker |
                                            audio::AudioSession::kAllowBluetoothA2DP);
        !set) {
      return set.error();
    }
    if (auto active = session->setActive(true, audio::AudioSession::kNotifyOthersOnDeactivation); !active) {
      return active.error();
    }
  }
  auto& input = prepared.engine->inputNode();
  const audio::AudioFormat inputFormat = input.outputFormat(0);
  if (!inputFormat.isValid()) {
    log("Incorrect inputFormat " + inputFormat.description(), telemetry::LogLevel::error);
    return toError(ZorbSpeechError::inputFormatZeroSampleRate);
  }
  if (!input.isVoiceProcessingEnabled()) {
    if (auto enabled = input.setVoiceProcessingEnabled(true); !enabled) {
      log("Error setting up voice processing: " + enabled.error().describe(), telemetry::LogLevel::error);
    }
  }
  // The tap goes in before the engine starts: the device steps run on the
  // main loop as soon as it does, and what they capture before a tap is
  // never heard.
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  input.installTap(0, kTapBufferSize, inputFormat, [this, alive, inputFormat](const audio::SharedPcmBuffer& buffer) {
    auto token = alive.lock();
    if (!token || !token->load()) return;
    // Each buffer is sent in two forms because recognizers differ: the on-device one takes the raw
    // buffer, the streaming one the converted bytes. If the conversion gives nothing, only the raw
    // form is sent.
    speechRecognizer_->input().send(Input::bufferData(buffer));
    if (auto bytes = convertToTargetFormat(*buffer, inputFormat)) {
      speechRecognizer_->input().send(Input::audioData(std::move(*bytes)));
    }
  });
  prepared.engine->prepare();
  if (auto started = prepared.engine->start(); !started) {
    log("Failed to start audio engine: " + started.error().describe(), telemetry::LogLevel::error);
    return toError(ZorbSpeechRecognizerError::failedToStartTheEngine);
  }
  // A start that reports success is not taken as proof; an engine that is not running gets its own
  // error.
  if (!prepared.engine->isRunning()) {
    log("Audio engine is not running", telemetry::LogLevel::error);
    return toError(ZorbSpeechRecognizerError::audioEngineNotRunning);
  }
  return prepared;
}

// Gives no value until the prepared engine has been adopted on the main loop, and again after
// stopRecording() has released it.
std::optional<std::uint64_t> ZorbSpeechRecognizer::capturePosition() const {
  loop_.assertCurrent();
  if (!audioEngine_) return std::nullopt;
  return audioEngine_->inputNode().sourcePosition();
}

std::optional<std::string> ZorbSpeechRecognizer::convertToTargetFormat(const audio::PcmBuffer& buffer,
                                                                       audio::AudioFormat inputFormat) const {
  return voice::convertToTargetFormat(buffer, inputFormat, targetSampleRate, targetFormat);
}

void ZorbSpeechRecognizer::handleOutputEvent(const Output& event) {
  if (const auto* failed = event.get<Output::Failed>()) {
    isTranscribing.send(false);
    // Cleared before finishDictation(), which then skips its "dictation_finished" report, so a
    // failed dictation is reported as "dictation_error" alone.
    dictationStartTime_.reset();
    finishDictation();
    // The readable text comes from the hook if there is one, else from the error's message, else,
    // when that is empty, from describe().
    const std::string readable = services_.readableDescription ? services_.readableDescription(failed->error)
                                 : failed->error.message().empty()  ? failed->error.describe()
                                                                    : failed->error.message();
    log("ZorbSpeechRecognizerType error: " + readable, telemetry::LogLevel::warning);
    report("dictation_error", {{"error", telemetry::AnalyticsValue(readable)}});
  } else if (const auto* text = event.get<Output::Transcript>()) {
    applyTranscript(text->text);
  } else if (event.get<Output::Started>()) {
    isTranscribing.send(true);
  } else if (event.get<Output::Finished>()) {
    isTranscribing.send(false);
  }
}

// Publishes the recognizer's text alone and joined to the existing text. With "Hi" in the
// composer, "there" gives "Hi there"; an empty transcript leaves "Hi", and an empty composer gives
// "there" without a leading space.
void ZorbSpeechRecognizer::applyTranscript(const std::string& text) {
  loop_.assertCurrent();
  transcript.send(text);
  std::string joined = existingText_;
  if (!text.empty()) joined += (joined.empty() ? "" : " ") + text;
  fullText.send(joined);
}

void ZorbSpeechRecognizer::stopRecording() {
  speechRecognizer_->input().send(Input::finish());
  // Otherwise the old time limit could fire during a later dictation and end it early.
  durationFinishTask_.cancel();
  ++generation_;
  if (audioEngine_) {
    audioEngine_->stop();
    audioEngine_.reset();
  }
  bool deactivate = true;
  if (prevAudioSettings_ && services_.audioSession) {
    auto& session = *services_.audioSession;
    if (!session.setCategory(prevAudioSettings_->category, session.mode(), audio::AudioSession::kMixWithOthers).ok()) {
      log("Failed to deactivate audio session", telemetry::LogLevel::warning);
      // When the earlier category cannot be restored, the session is left active. With no saved
      // settings the restore is skipped and the session is still deactivated.
      deactivate = false;
    }
  }
  if (deactivate && services_.audioSession) {
    audio::AudioSession* session = services_.audioSession;
    // Captures the session pointer and not the controller, so the deactivation still runs if the
    // controller is destroyed first; the session must therefore outlive the posted task.
    background_.post([session] { (void)session->setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation); });
  }
  std::weak_ptr<std::atomic<bool>> alive = alive_;
  loop_.async([this, alive] {
    auto token = alive.lock();
    if (!token || !token->load()) return;
    // Clears only the recognizer's text. fullText is not sent again, so the dictated words stay in
    // the composer's text after the stop.
    transcript.send(std::string());
    isTranscribing.send(false);
  });
}

void ZorbSpeechRecognizer::finishDictation() {
  loop_.assertCurrent();
  stopRecording();
  if (dictationStartTime_) {
    const auto elapsed = loop_.clock().now() - *dictationStartTime_;
    // The cast drops fractions: 12.9 seconds is reported as 12.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    report("dictation_finished", {{"duration", telemetry::AnalyticsValue(static_cast<std::int64_t>(seconds))}});
  }
}

}  // namespace zorb::voice
