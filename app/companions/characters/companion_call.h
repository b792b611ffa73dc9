// CompanionCall: the companion objects of a voice session: the avatar view
// model and the character controller, with the session's speech animation
// hand-offs. The voice session builds it once, through its factory, when
// companions become available, and drives the call through it; the
// controller reaches the session back through an adapter.
//
// Unless the model's dependencies bring an animation controller, the call
// makes its own over the engine (generation on the loop): a selected
// companion's reply speech goes through it to the character, which the
// engine records for the clip, and plays as it releases it. The animation
// conversation runs from the character's start to its stop.
//
// The clip recorder, when one is handed in, is the review controller of the
// companion engine: the call's microphone audio (and its silent stretches)
// goes into its ring, and share mode opens its review. Without one,
// recording does nothing and share mode cannot be entered (the failure says so).
//
// Lives on the main loop. Borrows the voice session, which owns it.
//   services.makeCompanions = [&] { return std::make_unique<CompanionCall>(deps, *voice); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/animation/animation_review_controller.h"
#include "app/companions/animation/companion_speech_animation.h"
#include "app/companions/characters/avatar_view_model.h"
#include "app/companions/characters/character_controller.h"
#include "app/voice/session/voice_companions.h"
#include "app/voice/session/voice_manager.h"

namespace zorb::companions {

// The character controller's view of a voice session.
class VoiceManagerSession : public CharacterVoiceSession {
 public:
  explicit VoiceManagerSession(voice::VoiceManager& voice) : voice_(voice) {}
  bool cameraEnabled() const override { return voice_.switches().enableCamera().value(); }
  bool playbackDone() const override { return voice_.status().playbackDone().value(); }
  bool isConnected() const override { return voice_.status().isConnected().value(); }
  void setCutScenePlaying(bool playing) override { voice_.companions().setCutScenePlaying(playing); }
  void sendUserTextItem(const std::string& text) override { voice_.textMessages().sendUserTextItem(text); }
  void send(const voice::RealtimeEvent& event) override { voice_.connection().streamingEventManager().send(event); }
  void playSoundEffect(const std::filesystem::path& file) override { synthesizer().playSoundEffect(file); }
  void fadeMusic(float target, double duration) override { synthesizer().fadeMusic(target, duration, 0); }
  void fadeAmbientMusic(float target, double duration) override { synthesizer().fadeAmbientMusic(target, duration, 0); }
  void startMusic(const std::string& track) override { synthesizer().startMusic(track); }
  void playAmbientMusic(const std::filesystem::path& file) override { synthesizer().playAmbientMusic(file); }
  // A fade of no length stops the player and clears its flag.
  void stopMusic() override { synthesizer().fadeMusic(0, 0, 0); }
  void stopAmbientMusic() override { synthesizer().fadeAmbientMusic(0, 0, 0); }
  bool isMusicPlaying() const override { return synthesizer().isMusicPlaying(); }
  bool isAmbientMusicPlaying() const override { return synthesizer().isAmbientMusicPlaying(); }

 private:
  voice::ZorbSpeechSynthesizer& synthesizer() const { return voice_.audio().speechSynthesizer(); }

  voice::VoiceManager& voice_;
};

class CompanionCall : public voice::VoiceCompanions {
 public:
  struct Dependencies {
    AvatarViewModel::Dependencies model;
    CharacterController::Dependencies controller;  // the model and voice are filled in here
    // Makes the controller's games over the shared channel, transcript and
    // session adapter; none: no games.
    std::function<CharacterGames(AvatarViewModel&, std::shared_ptr<GameEventChannel>, std::shared_ptr<MessagesStore>,
                                 CharacterVoiceSession&)>
        makeGames;
    // Wraps the session adapter (a tool may record what goes through it).
    std::function<std::unique_ptr<CharacterVoiceSession>(std::unique_ptr<CharacterVoiceSession>)> wrapSession;
    // The clip recorder; it outlives the call. None: no clips.
    AnimationReviewController* review = nullptr;
    // The app's animation models, which the call's own speech animation
    // generates with; they outlive the call. None: models of the call's own.
    AnimationModelsManager* animationModels = nullptr;
  };

  CompanionCall(Dependencies deps, voice::VoiceManager& voice);
  ~CompanionCall() override;

  AvatarViewModel& avatarViewModel() { return *model_; }
  CharacterController& characterController() { return *controller_; }

  // The speech animation; null without an engine.
  AnimationConversationController* animationController() const { return animation_; }
  void startAnimationConversation();
  void stopAnimationConversation();

  void interruptSpeech() override;
  void finishSpeech(const std::string& responseId) override;
  voice::SpeechAnimationPipeline* speechAnimation() override { return pipeline_.get(); }
  void startCharacter() override;
  void stopCharacter() override;
  voice::RealtimeSession voiceSessionConfiguration() override { return controller_->makeVoiceSessionConfiguration(); }
  void setUserSpeaking(bool speaking) override { controller_->isUserSpeaking = speaking; }
  void restartSilenceTimer() override { controller_->restartSilenceTimer(); }
  void scheduleUserTextAppend(const std::string& text) override { controller_->scheduleUserTextAppend(text); }
  void appendAssistantText(const std::string& delta) override { controller_->messagesStore().appendMessage(delta); }
  void handleFunctionCall(const std::string& arguments) override { controller_->handleRealtimeFunctionCall(arguments); }
  void setSkipNextIntro(bool skip) override { controller_->skipNextIntro = skip; }
  // 16-bit mono samples at 24 kHz.
  void recordUserAudio(const std::string& bytes) override;
  void recordSilentFrames(std::size_t count) override;
  bool isInShareMode() const override { return review_ && review_->isShareMode(); }
  bool isEngineViewReady() const override;
  void enterShareMode(std::function<void(std::optional<std::string> error)> done) override;

 private:
  // The call's own speech animation, when the model brought none.
  std::unique_ptr<AnimationModelsManager> ownModels_;
  std::unique_ptr<AnimationInferenceController> ownInference_;
  std::unique_ptr<AnimationConversationController> ownAnimation_;
  AnimationConversationController* animation_ = nullptr;
  std::unique_ptr<CompanionSpeechAnimation> pipeline_;
  RenderingEngineManager* engine_ = nullptr;
  AnimationReviewController* review_ = nullptr;
  runtime::MainLoop* loop_ = nullptr;
  runtime::TaskHandle<void> opening_;
  std::unique_ptr<AvatarViewModel> model_;
  std::unique_ptr<CharacterVoiceSession> session_;
  std::unique_ptr<CharacterController> controller_;
};

}  // namespace zorb::companions
