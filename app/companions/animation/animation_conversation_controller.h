// AnimationConversationController: the companion's speech-to-animation
// conductor. It takes the reply's speech chunk by chunk, keeps track of which
// speech is current, interrupted or finished animating, feeds the current one
// to the AudioGenerationProcessor, generates animation for each batch
// (AnimationInferenceController) and hands it to the engine, and only then
// releases the batch's audio on its event stream for playback.
//
// Released audio: a speech's audio is released batch by batch, in order, also
// when the character is not shown, the engine gives no poses or generation
// gives nothing (then without engine calls); only stale batches (a replaced or
// interrupted speech) and a stopped conversation drop audio. The wait for the
// engine view while a character loads is bounded by a setting.
//
// Lives on its executor (a serial queue; tests use the main loop): call every
// method there. Engine state and calls go to the main loop.
//   AnimationConversationController c(executor, loop, manager, inference, 1.0f);
//   c.startConversation();
//   c.processAudioDelta("s1", chunk, 24000, AnimationStyle::speech, AnimationModifier::none());
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "app/companions/animation/animation_inference.h"
#include "app/companions/animation/audio_generation_processor.h"
#include "app/companions/animation/event_broadcast.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

enum class AnimationStyle { speech, idle };

struct PreparedRealtimeAudioDeltaSamples {
  std::vector<float> audio;
  std::int64_t sampleRate = 24000;
};

namespace animation_conversation_event {
struct OnAudioSpeechInterrupted { std::string speechID; std::int64_t ms; };
struct OnAudioDeltaProcessed { std::string speechID; PreparedRealtimeAudioDeltaSamples delta; };
struct OnAnimationEnded { std::string speechID; };
}  // namespace animation_conversation_event

using AnimationConversationEvent =
    std::variant<animation_conversation_event::OnAudioSpeechInterrupted,
                 animation_conversation_event::OnAudioDeltaProcessed, animation_conversation_event::OnAnimationEnded>;

// The generation presets of the companions.
struct AvatarSettings {
  GenerationSettings redtolbekSettings;
  GenerationSettings mirelSettings;
  GenerationSettings domricSettings;
  GenerationSettings mirelUnhingedSettings;
  AvatarSettings();
};

class AnimationConversationController {
 public:
  struct Settings {
    // Bound of the wait for the engine view while a character loads.
    std::chrono::milliseconds engineViewTimeout{std::chrono::seconds(10)};
  };

  // The eight model file names, in the order of AnimationModelURLs.
  static const std::array<const char*, 8>& modelFileNames();

  AnimationConversationController(runtime::Executor& executor, runtime::MainLoop& mainLoop,
                                  RenderingEngineManager& manager, AnimationInferenceController& inference,
                                  float voiceSpeed, Settings settings);
  AnimationConversationController(runtime::Executor& executor, runtime::MainLoop& mainLoop,
                                  RenderingEngineManager& manager, AnimationInferenceController& inference,
                                  float voiceSpeed)
      : AnimationConversationController(executor, mainLoop, manager, inference, voiceSpeed, Settings()) {}
  ~AnimationConversationController();

  // Each model from `directory`, else from `bundleModels`; failures are printed.
  runtime::Task<void> loadModels(std::filesystem::path directory, std::filesystem::path bundleModels);
  void unloadModels();

  void startConversation();
  void stopConversation();
  // A chunk of reply audio; an unusable chunk (rate below 3000 Hz) is refused.
  Result<void> processAudioDelta(const std::string& speechID, std::span<const float> samples, std::int64_t sampleRate,
                                 AnimationStyle style, AnimationModifier modifier);
  void finishSpeech(const std::string& speechID);
  void interruptSpeech(std::optional<std::int32_t> animationId);
  // On the main loop: interrupts the character and plays animation `id`
  // when a scene is usable.
  static void interruptAndPlay(RenderingEngineManager& manager, std::int32_t id);
  void setGenerationSettings(const GenerationSettings& settings) { currentGenerationSettings_ = settings; }
  const std::optional<GenerationSettings>& currentGenerationSettings() const { return currentGenerationSettings_; }
  void updateVoiceSpeed(float speed);

  runtime::AsyncStream<AnimationConversationEvent> conversationEventStream() { return events_.subscribe(); }

  bool hasConversationStarted() const { return hasConversationStarted_; }
  const std::optional<std::string>& activeSpeechID() const { return activeSpeechID_; }
  AudioGenerationProcessor* audioGenerationProcessor() { return audioGenerationProcessor_.get(); }

 private:
  enum class HandOff { firstCommit, commit, firstInterrupt, appendInterrupt };
  struct StartState {
    std::optional<std::vector<PoseFeatures>> poses;
    std::optional<std::vector<std::vector<float>>> faces;
    std::optional<std::array<float, 3>> gaze;
  };

  runtime::Task<void> processorListener(runtime::AsyncStream<AudioGenerationEvent> stream);
  runtime::Task<void> engineListener(runtime::AsyncStream<EngineEvents> stream);
  runtime::Task<void> handOff(HandOff kind, std::string speechID, std::vector<float> originalAudio,
                              std::int64_t originalSampleRate, std::vector<float> audioData, AnimationStyle style,
                              AnimationModifier modifier);
  runtime::Task<std::optional<StartState>> startState(AnimationModifier modifier);
  void send(AnimationConversationEvent event) { events_.send(event); }

  runtime::Executor& executor_;
  runtime::MainLoop& main_;
  RenderingEngineManager& manager_;
  // Work handed to the main loop reaches the engine manager only while this
  // controller lives (it goes no later than the manager): a call stopped as
  // the app goes leaves its queued engine work behind.
  std::shared_ptr<const bool> lifetime_ = std::make_shared<const bool>(true);
  AnimationInferenceController& inferenceController_;
  Settings settings_;
  std::unique_ptr<AudioGenerationProcessor> audioGenerationProcessor_;
  std::vector<runtime::TaskHandle<void>> listeningTasks_;
  std::vector<std::int32_t> generateEmotions_;
  std::vector<float> generateEmotionsActivationTime_;
  std::optional<GenerationSettings> currentGenerationSettings_;
  EventBroadcast<AnimationConversationEvent> events_;
  std::optional<std::string> waitingFirstBatchID_;
  std::optional<std::string> animationEndedSpeechID_;
  std::optional<std::string> activeSpeechID_;
  std::optional<std::string> activeGeneratingInterruptID_;
  std::set<std::string> processedSpeechIds_;
  std::set<std::string> interruptedSpeechIds_;
  std::map<std::string, AnimationStyle> animationStyles_;
  std::map<std::string, AnimationModifier> animationModifiers_;
  float voiceSpeed_;
  bool hasConversationStarted_ = false;
};

}  // namespace zorb::companions
