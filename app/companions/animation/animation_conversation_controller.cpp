#include "app/companions/animation/animation_conversation_controller.h"

#include <iostream>

#include "platform/runtime/check.h"

namespace zorb::companions {

AvatarSettings::AvatarSettings() {
  auto preset = [](std::int32_t body, std::int32_t face, float cfgBody, float cfgFace) {
    GenerationSettings s;
    s.animationStyle = body;
    s.faceAnimationStyle = face;
    s.idleAnimationStyle = 0;
    s.cfgBody = cfgBody;
    s.cfgFace = cfgFace;
    return s;
  };
  redtolbekSettings = preset(2, 54, 3.0f, 2.0f);
  mirelSettings = preset(8, 77, 2.0f, 2.0f);
  domricSettings = preset(88, 94, 3.0f, 2.5f);
  domricSettings.thumbResetFramesCount = 300;
  mirelUnhingedSettings = preset(8, 8, 2.0f, 1.5f);
}

const std::array<const char*, 8>& AnimationConversationController::modelFileNames() {
  static const std::array<const char*, 8> names = {
      "ua_en_f16.mlmodelc", "ob_dc_f16.mlmodelc", "ob_mb_f16.mlmodelc", "ob_dn_f16.mlmodelc",
      "ob_pc_f16.mlmodelc", "af_dn_f16.mlmodelc", "rw_dc_f16.mlmodelc", "rw_mb_f16.mlmodelc"};
  return names;
}

AnimationConversationController::AnimationConversationController(runtime::Executor& executor,
                                                                 runtime::MainLoop& mainLoop,
                                                                 RenderingEngineManager& manager,
                                                                 AnimationInferenceController& inference,
                                                                 float voiceSpeed, Settings settings)
    : executor_(executor), main_(mainLoop), manager_(manager), inferenceController_(inference),
      settings_(settings), voiceSpeed_(voiceSpeed) {}

AnimationConversationController::~AnimationConversationController() {
  listeningTasks_.clear();
  events_.finish();
}

namespace {

AnimationModelURLs modelURLs(const std::filesystem::path& directory, const std::filesystem::path& bundleModels) {
  std::array<std::optional<std::filesystem::path>, 8> found;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const auto inFolder = directory / AnimationConversationController::modelFileNames()[i];
    const auto inBundle = bundleModels / AnimationConversationController::modelFileNames()[i];
    std::error_code ec;
    if (std::filesystem::exists(inFolder, ec)) {
      found[i] = inFolder;
    } else if (std::filesystem::exists(inBundle, ec)) {
      found[i] = inBundle;
    }
  }
  return AnimationModelURLs{found[0], found[1], found[2], found[3], found[4], found[5], found[6], found[7]};
}

std::string loadModelsNow(AnimationModelsManager& models, const std::filesystem::path& directory,
                          const std::filesystem::path& bundleModels) {
  auto loaded = models.loadModels(modelURLs(directory, bundleModels));
  return loaded ? std::string() : loaded.error().message();
}

}  // namespace

runtime::Task<void> AnimationConversationController::loadModels(std::filesystem::path directory,
                                                                std::filesystem::path bundleModels) {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  // The awaiter is named: g++ 12 mishandles temporaries with non-trivial
  // members inside a co_await expression.
  auto load = runtime::runOn(executor_, [models = &inferenceController_.models(), directory, bundleModels] {
    return loadModelsNow(*models, directory, bundleModels);
  });
  auto failure = co_await load;
  if (!failure.empty()) std::cerr << "Failed to preload resources: " << failure << "\n";
}

void AnimationConversationController::unloadModels() { inferenceController_.models().unloadModels(); }

void AnimationConversationController::startConversation() {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (hasConversationStarted_) return;
  hasConversationStarted_ = true;
  if (!audioGenerationProcessor_) {
    auto made = AudioGenerationProcessor::make(executor_, 24000, voiceSpeed_);
    if (made) audioGenerationProcessor_ = std::move(*made);
  }
  if (audioGenerationProcessor_) {
    listeningTasks_.push_back(
        runtime::spawn(executor_, processorListener(audioGenerationProcessor_->generationEventsStream())));
  }
  listeningTasks_.push_back(runtime::spawn(executor_, engineListener(manager_.eventsStream())));
}

void AnimationConversationController::stopConversation() {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (!hasConversationStarted_) return;
  hasConversationStarted_ = false;
  listeningTasks_.clear();
  main_.post([&manager = manager_, alive = std::weak_ptr<const bool>(lifetime_)] {
    if (!alive.expired() && manager.isSceneUsable()) manager.renderingImplementation().interrupt();
  });
  if (audioGenerationProcessor_) audioGenerationProcessor_->reset();
  inferenceController_.resetFirstAnimFeatureState();
  currentGenerationSettings_.reset();
  waitingFirstBatchID_.reset();
  activeSpeechID_.reset();
  activeGeneratingInterruptID_.reset();
  interruptedSpeechIds_.clear();
  processedSpeechIds_.clear();
  animationStyles_.clear();
  animationModifiers_.clear();
}

Result<void> AnimationConversationController::processAudioDelta(const std::string& speechID,
                                                                std::span<const float> samples,
                                                                std::int64_t sampleRate, AnimationStyle style,
                                                                AnimationModifier modifier) {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (!hasConversationStarted_) return {};
  if (sampleRate < 3000) {
    return Error("animation", "a reply chunk at " + std::to_string(sampleRate) + " Hz cannot be animated");
  }
  if (processedSpeechIds_.contains(speechID)) {
    if (activeSpeechID_ != speechID || interruptedSpeechIds_.contains(speechID)) return {};
  } else {
    processedSpeechIds_.insert(speechID);
    waitingFirstBatchID_ = speechID;
    activeSpeechID_ = speechID;
    animationStyles_[speechID] = style;
    animationModifiers_[speechID] = modifier;
    if (audioGenerationProcessor_) audioGenerationProcessor_->reset();
  }
  if (!audioGenerationProcessor_) return {};
  return audioGenerationProcessor_->appendAudio(speechID, samples, sampleRate, false);
}

void AnimationConversationController::finishSpeech(const std::string& speechID) {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (!hasConversationStarted_ || !processedSpeechIds_.contains(speechID) ||
      interruptedSpeechIds_.contains(speechID) || activeSpeechID_ != speechID) {
    return;
  }
  if (audioGenerationProcessor_) audioGenerationProcessor_->finishAudio(speechID);
}

void AnimationConversationController::interruptSpeech(std::optional<std::int32_t> animationId) {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (!hasConversationStarted_) return;
  if (!animationId) {
    if (!activeSpeechID_ || interruptedSpeechIds_.contains(*activeSpeechID_)) return;
    const std::string id = *activeSpeechID_;
    activeSpeechID_.reset();
    waitingFirstBatchID_.reset();
    activeGeneratingInterruptID_ = id;
    interruptedSpeechIds_.insert(id);
    if (audioGenerationProcessor_) audioGenerationProcessor_->interrupt(id);
    return;
  }
  activeGeneratingInterruptID_.reset();
  activeSpeechID_.reset();
  waitingFirstBatchID_.reset();
  main_.post([&manager = manager_, alive = std::weak_ptr<const bool>(lifetime_), command = *animationId] {
    if (!alive.expired()) interruptAndPlay(manager, command);
  });
}

void AnimationConversationController::interruptAndPlay(RenderingEngineManager& manager, std::int32_t id) {
  if (manager.isSceneUsable()) manager.renderingImplementation().interruptAndPlay(id, true);
}

void AnimationConversationController::updateVoiceSpeed(float speed) {
  ZORB_DCHECK_MSG(executor_.isCurrent(), "the animation conversation used off its executor");
  if (audioGenerationProcessor_) audioGenerationProcessor_->voiceSpeed = speed;
}

runtime::Task<void> AnimationConversationController::engineListener(runtime::AsyncStream<EngineEvents> stream) {
  while (auto event = co_await stream.next()) {
    if (co_await runtime::isCancelled()) co_return;
    const auto* complete = std::get_if<engine_event::AnimationIsComplete>(&*event);
    if (!complete) continue;
    if (activeSpeechID_ == complete->speechID) {
      animationEndedSpeechID_ = complete->speechID;
      send(animation_conversation_event::OnAnimationEnded{complete->speechID});
    }
    inferenceController_.resetFirstAnimFeatureState();
  }
}

runtime::Task<void> AnimationConversationController::processorListener(
    runtime::AsyncStream<AudioGenerationEvent> stream) {
  while (auto event = co_await stream.next()) {
    if (co_await runtime::isCancelled()) co_return;
    if (auto* batch = std::get_if<AudioBatch>(&*event)) {
      if (activeSpeechID_ != batch->speechID) continue;
      auto style = animationStyles_.find(batch->speechID);
      auto modifier = animationModifiers_.find(batch->speechID);
      if (style == animationStyles_.end() || modifier == animationModifiers_.end()) continue;
      activeGeneratingInterruptID_.reset();
      HandOff kind = HandOff::commit;
      if (waitingFirstBatchID_ == batch->speechID || animationEndedSpeechID_ == batch->speechID) {
        waitingFirstBatchID_.reset();
        animationEndedSpeechID_.reset();
        kind = HandOff::firstCommit;
      }
      auto step = handOff(kind, batch->speechID, std::move(batch->originalAudio), batch->originalSampleRate,
                          std::move(batch->audioData), style->second, modifier->second);
      co_await std::move(step);
    } else if (auto* silence = std::get_if<InterruptAudioGeneration>(&*event)) {
      if (activeGeneratingInterruptID_ != silence->speechID) continue;
      if (silence->isFirstGeneration) {
        const auto ms = co_await runtime::runOn(main_, [&manager = manager_]() -> std::int64_t {
          return manager.isSceneUsable() ? manager.renderingImplementation().getLastAudioPlayedTimeMs() : 0;
        });
        send(animation_conversation_event::OnAudioSpeechInterrupted{silence->speechID, ms});
        auto step = handOff(HandOff::firstInterrupt, silence->speechID, {}, 0, std::move(silence->audioData),
                            AnimationStyle::idle, AnimationModifier::none());
        co_await std::move(step);
      } else {
        auto step = handOff(HandOff::appendInterrupt, silence->speechID, {}, 0, std::move(silence->audioData),
                            AnimationStyle::idle, AnimationModifier::none());
        co_await std::move(step);
      }
    }
  }
}

runtime::Task<std::optional<AnimationConversationController::StartState>> AnimationConversationController::startState(
    AnimationModifier modifier) {
  const auto deadline = executor_.clock().now() + settings_.engineViewTimeout;
  for (;;) {
    auto [ready, loading] = co_await runtime::runOn(main_, [&manager = manager_] {
      return std::pair{manager.isUnityViewReady(), manager.isLoadingCharacter()};
    });
    // At the bound the hand-off goes on as for a character not shown.
    if (ready || !loading || executor_.clock().now() >= deadline) break;
    if (!co_await runtime::sleep(std::chrono::milliseconds(100))) co_return std::nullopt;
  }
  auto sample = runtime::runOn(main_, [&manager = manager_, modifier]() -> std::optional<StartState> {
    if (!manager.isSceneUsable()) return std::nullopt;
    auto& engine = manager.renderingImplementation();
    auto frames = engine.getThreeFrames(0.08f, modifier);
    if (!frames) return std::nullopt;
    StartState state;
    auto poses = PoseFeatures::keyframesToPoseFeatures(*frames);
    if (poses.size() > 2) poses.erase(poses.begin(), poses.end() - 2);
    state.poses = std::move(poses);
    if (manager.isSceneUsable()) {
      if (auto faces = engine.getTwoBlendShapesFrames(0.08f)) state.faces = std::vector<std::vector<float>>{(*faces)[0], (*faces)[1]};
    }
    if (manager.isSceneUsable()) state.gaze = engine.getCameraPosition();
    return state;
  });
  auto state = co_await sample;  // named: see loadModels
  co_return state;
}

runtime::Task<void> AnimationConversationController::handOff(HandOff kind, std::string speechID,
                                                             std::vector<float> originalAudio,
                                                             std::int64_t originalSampleRate,
                                                             std::vector<float> audioData, AnimationStyle style,
                                                             AnimationModifier modifier) {
  GenerationSettings settings = currentGenerationSettings_.value_or(GenerationSettings{});
  const bool interrupting = kind == HandOff::firstInterrupt || kind == HandOff::appendInterrupt;
  if (style == AnimationStyle::idle || interrupting) settings.animationStyle = settings.idleAnimationStyle;

  const bool first = kind == HandOff::firstCommit || kind == HandOff::firstInterrupt;
  std::optional<StartState> start;
  if (first) {
    auto sampling = startState(interrupting ? AnimationModifier::none() : modifier);
    start = co_await std::move(sampling);
    if (co_await runtime::isCancelled()) co_return;
  }
  std::optional<GeneratedData> data;
  if (!first || start) {
    // Arguments are built first: g++ 12 mishandles temporaries with
    // non-trivial members inside a co_await expression.
    std::optional<std::vector<PoseFeatures>> poses;
    std::optional<std::vector<std::vector<float>>> faces;
    std::optional<std::array<float, 3>> gaze;
    if (start) {
      poses = std::move(start->poses);
      faces = std::move(start->faces);
      gaze = start->gaze;
    }
    auto generation = inferenceController_.audioChunkGeneration(std::move(audioData), std::move(poses),
                                                                std::move(faces), gaze, settings);
    data = co_await std::move(generation);
  }
  if (co_await runtime::isCancelled()) co_return;

  auto& manager = manager_;
  switch (kind) {
    case HandOff::firstCommit: {
      bool started = false;
      if (data) {
        started = co_await runtime::runOn(main_, [&] {
          if (!manager.isSceneUsable()) return false;
          auto& engine = manager.renderingImplementation();
          engine.updatePersonality(0);
          if (originalSampleRate != manager.audioSampleRate) manager.audioSampleRate = originalSampleRate;
          engine.playCharacterSpeech(speechID, originalAudio, originalSampleRate, data->positions, data->rotations,
                                     data->numFrames, data->blendshapes, data->numFrames, generateEmotions_,
                                     generateEmotionsActivationTime_, 0);
          return true;
        });
      }
      // A speech the engine did not start begins with its next batch.
      if (!started && activeSpeechID_ == speechID) waitingFirstBatchID_ = speechID;
      send(animation_conversation_event::OnAudioDeltaProcessed{speechID, {std::move(originalAudio), 24000}});
      break;
    }
    case HandOff::commit:
      if (data) {
        co_await runtime::runOn(main_, [&] {
          if (!manager.isSceneUsable()) return;
          auto& engine = manager.renderingImplementation();
          engine.appendAnimationData(data->positions, data->rotations, data->numFrames);
          engine.appendBlendShapesData(data->blendshapes, data->numFrames);
          engine.appendAudio(originalAudio);
        });
      }
      send(animation_conversation_event::OnAudioDeltaProcessed{speechID, {std::move(originalAudio), 24000}});
      break;
    case HandOff::firstInterrupt:
      if (data) {
        co_await runtime::runOn(main_, [&] {
          if (!manager.isSceneUsable()) return;
          manager.renderingImplementation().interruptAndAppend(data->positions, data->rotations, data->numFrames,
                                                               data->blendshapes, data->numFrames);
        });
      }
      break;
    case HandOff::appendInterrupt:
      if (data) {
        co_await runtime::runOn(main_, [&] {
          if (!manager.isSceneUsable()) return;
          auto& engine = manager.renderingImplementation();
          engine.appendAnimationData(data->positions, data->rotations, data->numFrames);
          engine.appendBlendShapesData(data->blendshapes, data->numFrames);
        });
      }
      break;
  }
}

}  // namespace zorb::companions
