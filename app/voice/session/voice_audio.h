// VoiceAudio: the audio of a voice session: the audio session, the audio
// engine with the microphone streamer and the speech synthesizer on it, the
// haptics, the output route, and the restarts after audio interruptions and
// media services resets. The microphone and the reply's volume follow the
// switches: a muted microphone (or a modal screen) sends silence, a deafened
// session plays at volume 0.
//
// `start` configures the audio session for play and record (on the next
// loop turn, dropped when the session changed meanwhile) and starts the
// microphone, whose buffers go to `Hooks::microphoneAudio`; a failure shows
// in `VoiceSessionStatus::audioSetupError`. `stop` removes the microphone,
// stops the engine and hands the audio session back to playback. An
// interruption that ends, an activation after one, or a media services
// reset ends voice mode and begins it again (`VoiceServices`'
// finishVoiceConversation and beginAudioConversation) with new audio
// objects, the latest request kMediaResetInterval after it.
//
// Threading: main loop only; the engine's device steps deliver there.
// Ownership: owns the engine, the synthesizer, the streamer and the haptics;
// borrows the context and the app's audio session (its own without one).
//
//   audio.renewSessionID();
//   audio.start();
//   ... audio.speechSynthesizer().scheduleSpeechBuffer(...) ...
//   audio.stop();
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/voice/audio/speech_animation_pipeline.h"
#include "app/voice/audio/zorb_speech_streamer.h"
#include "app/voice/audio/zorb_speech_synthesizer.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/voice/session/haptic_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/uuid.h"
#include "platform/runtime/cancellable.h"

namespace zorb::voice {

class VoiceSessionContext;

class VoiceAudio {
 public:
  struct Hooks {
    // Whether the session still runs when the microphone is about to start.
    std::function<bool()> isActiveSession;
    // One microphone buffer (16-bit samples at 24 kHz).
    std::function<void(const std::string& bytes)> microphoneAudio;
    // `frames` silent frames went by while the microphone was muted.
    std::function<void(int frames)> silentFrames;
    // Where the session was started, for the restart after a reset.
    std::function<std::optional<VoiceModeEntryPoint>()> entryPoint;
  };

  static constexpr auto kMediaResetInterval = std::chrono::milliseconds(500);

  VoiceAudio(VoiceSessionContext& context, Hooks hooks);
  ~VoiceAudio();
  VoiceAudio(const VoiceAudio&) = delete;
  VoiceAudio& operator=(const VoiceAudio&) = delete;

  // A new session identity: audio steps posted for the previous one are
  // dropped, and an interruption of it no longer restarts anything.
  void renewSessionID() {
    sessionUUID_ = foundation::Uuid::random();
    interruptedSessionID_.reset();
  }
  const foundation::Uuid& sessionUUID() const { return sessionUUID_; }
  // Sets up the audio session and the microphone, and the synthesizer's
  // graph for playing; then reads the output route.
  void start();
  // Removes the microphone, stops the engine and deactivates the audio
  // session.
  void stop();
  // Where a companion's reply audio goes to animate the character (none:
  // plain speech); kept for the audio objects made after a reset.
  void setSpeechAnimation(SpeechAnimationPipeline* animation);

  // The platform's events.
  void handleAudioInterruption(audio::AudioSession::Interruption phase);
  void handleMediaServicesReset();
  void handleDidBecomeActive();

  audio::AudioSession& audioSession() { return audioSession_; }
  audio::AudioEngine& audioEngine() { return *audioEngine_; }
  ZorbSpeechStreamer& speechStreamer() { return *speechStreamer_; }
  ZorbSpeechSynthesizer& speechSynthesizer() { return *speechSynthesizer_; }
  HapticManager& hapticManager() { return hapticManager_; }
  // The output route's names, joined; none before the first start.
  const std::optional<std::string>& audioRoute() const { return audioRoute_; }

 private:
  void configureAudioObjects();
  void setUpSubscriptions();
  void mutedDidChange(bool presentingModal, bool isMuted);
  void deafenDidChange(bool isDeafened);
  void setUpAudioSession();
  void startMicrophoneStreaming();
  bool updateAudioRoute();
  void deactivateAudioSession();
  void scheduleMediaRestart();
  void restartAfterMediaReset();

  VoiceSessionContext& context_;
  Hooks hooks_;
  audio::AudioSession ownAudioSession_;
  audio::AudioSession& audioSession_;
  std::unique_ptr<audio::AudioEngine> audioEngine_;
  std::unique_ptr<ZorbSpeechSynthesizer> speechSynthesizer_;
  std::unique_ptr<ZorbSpeechStreamer> speechStreamer_;
  HapticManager hapticManager_;
  SpeechAnimationPipeline* speechAnimation_ = nullptr;
  foundation::Uuid sessionUUID_ = foundation::Uuid::random();
  std::optional<std::string> audioRoute_;
  // The session an audio interruption hit.
  std::optional<foundation::Uuid> interruptedSessionID_;
  runtime::Cancellable mediaResetTimer_;
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::voice
