/*
 * Connects the composer's speech button to a dictation controller through a recognizer that
 * republishes the controller's transcript and transcribing state. The recognizer's constructor
 * prepares the services, factories and devices, makes the controller from them and then subscribes
 * to it; its destructor takes this apart in a fixed order. The button's model receives the
 * recognizer along with permissions already granted, while the capture position is read through a
 * weak reference.
 */
#include "app/root/dictation.h"

#include <cstdio>
#include <cstdlib>

#include "app/voice/dictation/zorb_apple_speech_recognizer.h"
#include "app/voice/dictation/zorb_speech_recognizer.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::root {

namespace {

// The composer's recognizer over the dictation controller: its transcript
// and transcribing state follow the controller's.
class AppDictationRecognizer final : public input::DictationRecognizer {
 public:
  // The pool takes the loop from parts_ because the parameter has been moved from by then. This
  // relies on parts_ being declared before background_.
  explicit AppDictationRecognizer(AppDictationParts parts) : parts_(std::move(parts)), background_(1, *parts_.loop) {
    runtime::MainLoop& loop = *parts_.loop;
    auto log = parts_.log;
    auto event = parts_.event;
    voice::ZorbSpeechRecognizer::Services s;
    s.log = log;
    // Only the event's name is passed on; its properties and trackers are dropped.
    s.logEvent = [event](const std::string& name, const std::optional<telemetry::AnalyticsProperties>&,
                         const telemetry::Trackers&) {
      if (event) event(name);
    };
    s.ordaDictationEnabled = [] { return false; };
    s.makeOrdaRecognizer = [] { return std::unique_ptr<voice::ZorbSpeechRecognizerType>(); };
    voice::ZorbAppleSpeechRecognizer::Settings settings;
    settings.cachesDirectory = parts_.caches.string();
    settings.log = log;
    // Availability is learnt when the controller asks for its recognizer; until then isAvailable()
    // answers false.
    s.makeAppleRecognizer = [&loop, settings, this] {
      auto recognizer = std::make_unique<voice::ZorbAppleSpeechRecognizer>(loop, settings);
      available_ = recognizer->isAvailable();
      return recognizer;
    };
    // Dictation only listens: its engine leaves the loudspeaker's recording
    // (which a voice conversation writes) alone.
    audio::VirtualAudioDevices devices = parts_.audio;
    // Changes only this copy, so parts_.audio keeps its path.
    devices.playbackWavPath.reset();
    if (devices.soundServer) {
      // The sound server or its microphone going away ends the dictation
      // with what was heard, as the person's stop would.
      devices.soundServer->onFailure = [alive = std::weak_ptr<AppDictationRecognizer*>(self_), log](const Error& error) {
        // The log is captured by value, so a failure is still logged when the recognizer has
        // already gone; only the finishing below needs it alive.
        if (log) log("Dictation's microphone failed: " + error.message(), telemetry::LogLevel::error);
        if (auto self = alive.lock()) (*self)->finishDictation();
      };
    }
    // Captures the devices by value, so the cleared path and the failure handler must be in place
    // before this line.
    s.makeAudioEngine = [&loop, devices] { return std::make_unique<audio::AudioEngine>(loop, devices); };
    s.audioSession = &audioSession_;
    controller_ = std::make_unique<voice::ZorbSpeechRecognizer>(loop, background_, std::move(s));
    // Both subscriptions call into this object, which is why the destructor drops them before the
    // controller.
    controller_->transcript.sink([this](const std::string& text) { transcript.send(text); }).store(following_);
    controller_->isTranscribing.sink([this](bool on) { isTranscribing.send(on); }).store(following_);
  }
  ~AppDictationRecognizer() override {
    // Resetting self_ first makes a microphone failure during teardown find nothing to finish.
    // Clearing the subscriptions next keeps the controller's last changes from being republished.
    // The controller then goes while the pool and audio session it uses still exist.
    self_.reset();
    following_.clear();
    controller_.reset();
  }

  bool isAvailable() const override { return available_; }
  void startDictation(const std::string& existingText) override {
    existingText_ = existingText;
    controller_->startDictation(existingText);
  }
  void finishDictation() override { controller_->finishDictation(); }
  std::optional<std::uint64_t> capturePosition() const { return controller_->capturePosition(); }

 private:
  AppDictationParts parts_;
  // Held while the recognizer lives, for callbacks that may outlast it.
  std::shared_ptr<AppDictationRecognizer*> self_ = std::make_shared<AppDictationRecognizer*>(this);
  runtime::ThreadPool background_;
  // The controller holds this session's address, so it is declared before the controller and
  // outlives it.
  audio::AudioSession audioSession_;
  bool available_ = false;
  std::unique_ptr<voice::ZorbSpeechRecognizer> controller_;
  runtime::CancellableSet following_;
};

}  // namespace

AppDictation makeAppDictation(AppDictationParts parts) {
  if (!parts.loop || !parts.composer) {
    std::fprintf(stderr, "zorb: the composer's dictation was made without its loop or composer\n");
    std::abort();
  }
  auto permissions = std::make_shared<input::SpeechPermissionModel>();
  // Both are granted before the button's model is made, so it starts out with them.
  permissions->micPermissionStatus.send(input::SpeechPermissionStatus::granted);
  permissions->speechPermissionStatus.send(input::SpeechPermissionStatus::granted);
  // What the button needs is taken out of parts before the recognizer swallows it; the reference
  // is to the loop itself and survives the move.
  runtime::MainLoop& loop = *parts.loop;
  auto composer = parts.composer;
  auto gate = parts.checkGate;
  auto voicePresented = parts.voicePresented;
  auto recognizer = std::make_shared<AppDictationRecognizer>(std::move(parts));
  // Taken before the shared pointer is moved into the button's model, as afterwards it would be
  // empty.
  std::weak_ptr<AppDictationRecognizer> weak = recognizer;
  return {.button = input::SpeechButtonModel::create({.loop = loop,
                                                      .recognizer = std::move(recognizer),
                                                      .permissions = std::move(permissions),
                                                      .compositionManager = std::move(composer),
                                                      .voicePresented = std::move(voicePresented),
                                                      .gate = std::move(gate)}),
          .capturePosition = [weak]() -> std::optional<std::uint64_t> {
            // Nullopt once the recognizer has been released, so the closure does not prolong its
            // life.
            auto recognizer = weak.lock();
            return recognizer ? recognizer->capturePosition() : std::nullopt;
          }};
}

}  // namespace zorb::root
