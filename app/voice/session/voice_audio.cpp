/*
 * Keeps the microphone, the synthesizer and the audio session in step with the switches and with
 * what the platform does to the audio. start posts the session setup, which on success starts the
 * microphone, and prepares the synthesizer's graph in the same turn. Switch changes act on
 * whichever streamer and synthesizer exist at that moment, since both are replaced after a media
 * reset. Interruptions, activations and resets meet in one timer, whose restart finishes the
 * conversation, rebuilds the audio objects and begins again. Posted steps check the context's
 * alive flag before they touch a member.
 */
#include "app/voice/session/voice_audio.h"

#include <chrono>
#include <utility>

#include "app/voice/realtime/speech_live_activities.h"
#include "app/voice/realtime/zorb_speech_error.h"
#include "app/voice/session/voice_session_context.h"

namespace zorb::voice {

// The audio objects must exist before the subscriptions: setUpSubscriptions at once applies the
// mute and deafen switches through the streamer and synthesizer pointers.
VoiceAudio::VoiceAudio(VoiceSessionContext& context, Hooks hooks)
    : context_(context),
      hooks_(std::move(hooks)),
      audioSession_(context.services().audioSession ? *context.services().audioSession : ownAudioSession_),
      hapticManager_(context.services().supportsHaptics, context.services().hapticRecorder,
                     [&context](std::string_view line) { context.log(line, LogLevel::info); }) {
  configureAudioObjects();
  setUpSubscriptions();
}

// Subscriptions and the timer go first because their callbacks hold a bare this. The streamer and
// synthesizer were built on a reference to the engine, so they go before it is stopped and freed.
VoiceAudio::~VoiceAudio() {
  cancellables_.clear();
  mediaResetTimer_.cancel();
  speechStreamer_.reset();
  speechSynthesizer_.reset();
  if (audioEngine_) audioEngine_->stop();
}

void VoiceAudio::configureAudioObjects() {
  const auto& services = context_.services();
  // On a rebuild the old streamer and synthesizer are dropped while the engine they were given
  // still exists; replacing audioEngine_ first could leave them with a dangling reference.
  speechStreamer_.reset();
  speechSynthesizer_.reset();
  if (audioEngine_) audioEngine_->stop();
  audioEngine_ = services.makeAudioEngine
                     ? services.makeAudioEngine()
                     : std::make_unique<audio::AudioEngine>(context_.loop(), audio::VirtualAudioDevices{});
  ZorbSpeechSynthesizer::Options synthesizerOptions;
  synthesizerOptions.bundleDirectory = services.bundleDirectory;
  speechSynthesizer_ =
      std::make_unique<ZorbSpeechSynthesizer>(context_.loop(), *audioEngine_, audioSession_, synthesizerOptions);
  speechStreamer_ = std::make_unique<ZorbSpeechStreamer>(context_.loop(), *audioEngine_,
                                                         ZorbSpeechStreamer::Services{services.log});
  if (speechAnimation_) speechSynthesizer_->setAnimationController(speechAnimation_);
}

void VoiceAudio::setSpeechAnimation(SpeechAnimationPipeline* animation) {
  speechAnimation_ = animation;
  speechSynthesizer_->setAnimationController(animation);
}

void VoiceAudio::setUpSubscriptions() {
  auto& switches = context_.switches();
  // The latest (isPresentingModal, muted) and (isPresentingModal, deafen).
  mutedDidChange(switches.isPresentingModal().value(), switches.muted().value());
  deafenDidChange(switches.deafen().value());
  // The current values were just applied by hand, so dropFirst skips the first delivery of each
  // switch.
  switches.isPresentingModal()
      .dropFirst()
      .sink([this](bool modal) {
        mutedDidChange(modal, context_.switches().muted().value());
        deafenDidChange(context_.switches().deafen().value());
      })
      .store(cancellables_);
  switches.muted()
      .dropFirst()
      .sink([this](bool on) { mutedDidChange(context_.switches().isPresentingModal().value(), on); })
      .store(cancellables_);
  switches.deafen().dropFirst().sink([this](bool on) { deafenDidChange(on); }).store(cancellables_);
  audioSession_.interruptions.sink([this](audio::AudioSession::Interruption phase) {
    handleAudioInterruption(phase);
  }).store(cancellables_);
  audioSession_.mediaServicesReset.sink([this](bool) { handleMediaServicesReset(); }).store(cancellables_);
}

void VoiceAudio::mutedDidChange(bool presentingModal, bool isMuted) {
  // A modal screen silences the microphone without counting as a mute: with presentingModal true
  // and isMuted false the streamer gets true, but the live activities get false and no mute event
  // is logged.
  const bool silenced = presentingModal || isMuted;
  if (silenced) speechStreamer_->setSilentFramesSent(0);
  speechStreamer_->isMuted.send(silenced);
  speechStreamer_->isPlaying.send(false);
  if (const auto* center = context_.services().activityCenter)
    updateSpeechLiveActivities(*center, false, isMuted, context_.switches().deafen().value());
  if (isMuted) context_.logEvent("voice_mode_muted");
}

void VoiceAudio::deafenDidChange(bool isDeafened) {
  if (isDeafened) {
    speechSynthesizer_->setOutputVolume(0.0f, true);
    context_.logEvent("voice_mode_deafened", AnalyticsProperties{{"new_voice_mode", true}});
  } else {
    speechSynthesizer_->setOutputVolume(std::nullopt, true);
  }
  if (const auto* center = context_.services().activityCenter)
    updateSpeechLiveActivities(*center, false, context_.switches().muted().value(), isDeafened);
}

// MARK: - Start and stop

void VoiceAudio::start() {
  // Only posts its work, so the synthesizer's graph below is set up before the posted step
  // configures the session and starts the engine.
  setUpAudioSession();
  speechSynthesizer_->setUpAudioGraph(1);
  speechSynthesizer_->isPlaying.send(true);
  speechSynthesizer_->startListeningToAnimationController();
  updateAudioRoute();
}

void VoiceAudio::stop() {
  speechStreamer_->removeInputTap();
  speechSynthesizer_->stopListeningToAnimationController();
  if (audioEngine_->isRunning()) audioEngine_->stop();
  deactivateAudioSession();
  if (const auto* center = context_.services().activityCenter) endSpeechLiveActivities(*center);
}

void VoiceAudio::setUpAudioSession() {
  // The id is copied now and compared when the step runs: if renewSessionID was called in between,
  // the step belongs to an old session and must not open the microphone. *alive comes first in the
  // test so that no member is read once it is false.
  context_.loop().async([this, alive = context_.alive(), uuid = sessionUUID_] {
    if (!*alive || uuid != sessionUUID_) return;
    Result<void> configured = audioSession_.setCategory(
        "playAndRecord", "voiceChat", audio::AudioSession::kAllowBluetooth | audio::AudioSession::kDefaultToSpeaker);
    if (configured) configured = audioSession_.setActive(true, audio::AudioSession::kNotifyOthersOnDeactivation);
    if (!configured) {
      context_.logEvent("voice_mode_failed_setup_audio_session", AnalyticsProperties{{"new_voice_mode", true}});
      context_.log("ZorbSpeechViewModel setupAudioSession failed to setup audioSession: " + configured.error().message(),
                   LogLevel::error);
      return;
    }
    startMicrophoneStreaming();
  });
}

void VoiceAudio::startMicrophoneStreaming() {
  // An unset hook counts as no active session, so the microphone stays off.
  if (!hooks_.isActiveSession || !hooks_.isActiveSession()) return;
  speechStreamer_->targetSampleRate = 24000;
  speechStreamer_->targetFormat = AudioSampleFormat::int16;
  Result<void> started = speechStreamer_->installInputTap(
      [this, alive = context_.alive()](const std::string& bytes) {
        if (*alive && hooks_.microphoneAudio) hooks_.microphoneAudio(bytes);
      },
      [this, alive = context_.alive()](int frames) {
        context_.loop().async([this, alive, frames] {
          if (*alive && frames > 0 && hooks_.silentFrames) hooks_.silentFrames(frames);
        });
      });
  if (started) {
    speechStreamer_->isStreaming.send(true);
    started = audioEngine_->start();
    // A start that reports success but leaves the engine not running becomes an error here, so it
    // takes the same failure path as a failed tap or start.
    if (started && !audioEngine_->isRunning()) started = Error("audio", "the audio engine did not start");
  }
  if (started) return;
  const std::string route = audioRoute_.value_or("unknown");
  if (zorbSpeechError(started.error()) == ZorbSpeechError::inputFormatZeroSampleRate) {
    context_.status().audioSetupError().send(ZorbSpeechError::inputFormatZeroSampleRate);
    context_.log("Input format has zero sample rate", LogLevel::error);
    context_.logEvent("voice_mode_error",
                      AnalyticsProperties{{"error", std::string("Input format has zero sample rate")}, {"route", route}});
    return;
  }
  const std::string text = "Failed to start audio engine: " + started.error().message();
  context_.status().audioSetupError().send(ZorbSpeechError::failedToStartEngine);
  context_.log(text, LogLevel::error);
  context_.logEvent("voice_mode_error", AnalyticsProperties{{"error", text}, {"route", route}});
}

bool VoiceAudio::updateAudioRoute() {
  std::string route;
  for (const auto& name : audioSession_.outputRouteNames()) route += (route.empty() ? "" : ", ") + name;
  // Two names A and B have been joined to "A, B". An empty list keeps the last known route and an
  // unchanged one returns false, so true means audioRoute_ has a new value.
  if (route.empty() || route == audioRoute_) return false;
  audioRoute_ = route;
  return true;
}

void VoiceAudio::deactivateAudioSession() {
  Result<void> done = audioSession_.setCategory("playback", "default", audio::AudioSession::kMixWithOthers);
  if (done) done = audioSession_.setActive(false, audio::AudioSession::kNotifyOthersOnDeactivation);
  if (!done) {
    context_.logEvent("voice_mode_failed_deactivate_audio_session");
    context_.log("Could not deactivate action session: " + done.error().message(), LogLevel::error);
  }
}

// MARK: - Interruptions and resets

void VoiceAudio::handleMediaServicesReset() {
  context_.loop().assertCurrent();
  context_.logEvent("voice_mode_media_services_reset");
  scheduleMediaRestart();
}

void VoiceAudio::handleAudioInterruption(audio::AudioSession::Interruption phase) {
  context_.loop().assertCurrent();
  if (phase == audio::AudioSession::Interruption::began) {
    context_.status().mediaInterruptedSubject().send(true);
    // Ties the interruption to this session: when it ends after renewSessionID has run, the ids no
    // longer match and nothing restarts.
    interruptedSessionID_ = sessionUUID_;
    context_.logEvent("voice_mode_media_services_interrupted");
  } else if (interruptedSessionID_ && *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceAudio::handleDidBecomeActive() {
  context_.loop().assertCurrent();
  // Here only the last step of a restart clears the interrupted flag, so an activation after the
  // interruption has ended can ask for a restart again; the shared timer folds close requests into
  // one. An end at 0 ms and an activation at 300 ms give one restart at 800 ms.
  if (context_.status().mediaInterruptedSubject().value() && interruptedSessionID_ &&
      *interruptedSessionID_ == sessionUUID_) {
    scheduleMediaRestart();
  }
}

void VoiceAudio::scheduleMediaRestart() {
  // Only the latest request runs, the interval after it.
  mediaResetTimer_ = context_.loop().scheduleTimer(kMediaResetInterval, false, [this] { restartAfterMediaReset(); });
}

void VoiceAudio::restartAfterMediaReset() {
  const auto& services = context_.services();
  // The conversation is finished before configureAudioObjects replaces the engine, streamer and
  // synthesizer. The new one begins 200 ms later, about 700 ms after the request.
  if (services.hasMainViewModel && services.finishVoiceConversation) services.finishVoiceConversation();
  configureAudioObjects();
  context_.loop().asyncAfter(std::chrono::milliseconds(200), [this, alive = context_.alive()] {
    if (!*alive) return;
    const auto& services = context_.services();
    if (services.hasMainViewModel && services.beginAudioConversation) {
      services.beginAudioConversation(hooks_.entryPoint ? hooks_.entryPoint() : std::nullopt, "mediaServicesReset");
    }
    // Runs even when no conversation was begun, so the interrupted state does not stay set.
    context_.status().mediaInterruptedSubject().send(false);
  });
}

}  // namespace zorb::voice
