// The animation-inference module: loads the eight animation models and
// generates body and face animation from 15000 Hz speech batches.
//
// This build carries a deterministic generator in place of the engine
// framework's neural module, behind the same interface: the model files must
// be present and well-formed (a missing or corrupt one fails the load), and a
// batch's new part (after 6000 samples of context, before 5000) gives one
// frame per 500 samples: jaw and mouth from the short-time energy, a small
// head sway, starting from the given start pose.
//
// AnimationInferenceController runs generation on its own serial executor;
// the app's one AnimationModelsManager is handed to every controller.
//   AnimationModelsManager models;
//   models.loadModels(urls);
//   AnimationInferenceController inference(queue, models);
//   auto data = co_await inference.audioChunkGeneration(batch, poses, faces, gaze, settings);
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

#include "app/companions/animation/engine_commands.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::companions {

struct AnimationModelURLs {
  std::optional<std::filesystem::path> audioEncoderURL, bodyDecoderURL, bodyEmbeddingURL, bodyDenoiserURL,
      bodyPredonditionURL, faceDenoiserURL, wristDecoderURL, wristEmbeddingURL;
  std::array<const std::optional<std::filesystem::path>*, 8> all() const {
    return {&audioEncoderURL, &bodyDecoderURL, &bodyEmbeddingURL, &bodyDenoiserURL,
            &bodyPredonditionURL, &faceDenoiserURL, &wristDecoderURL, &wristEmbeddingURL};
  }
};

// Whether the animation models are loaded. Any thread.
class AnimationModelsManager {
 public:
  // Every URL present and every file a model; else the error and nothing loaded.
  Result<void> loadModels(const AnimationModelURLs& urls);
  void unloadModels();
  bool isLoaded() const;

 private:
  mutable std::mutex mutex_;
  bool loaded_ = false;
};

struct GenerationSettings {
  std::int32_t animationStyle = 8;
  std::int32_t faceAnimationStyle = 77;
  std::int32_t idleAnimationStyle = 0;
  float cfgBody = 2.0f;
  float cfgFace = 2.0f;
  std::int64_t denoiseStepsBody = 10;
  std::optional<bool> enableNormalization;
  std::optional<bool> useSimpleEulerSampler;
  std::optional<std::int64_t> thumbResetFramesCount;
  std::optional<std::int64_t> wristResetFramesCount;
};

struct PoseFeatures {
  std::vector<float> positions;
  std::vector<float> rotations;
  static std::vector<PoseFeatures> keyframesToPoseFeatures(const std::vector<Keyframe>& anim_data);
};

struct GeneratedData {
  std::int64_t numFrames = 0;
  std::vector<float> positions;    // numFrames × 71 × 3
  std::vector<float> rotations;    // numFrames × 71 × 4
  std::vector<float> blendshapes;  // numFrames × 52
};

class AnimationInferenceController {
 public:
  // Generation runs on `executor` (a serial queue of its own in the app)
  // with `models`, which outlives the controller.
  AnimationInferenceController(runtime::Executor& executor, AnimationModelsManager& models)
      : executor_(executor), models_(models) {}

  AnimationModelsManager& models() const { return models_; }

  // None when the models are not loaded or the batch has no new part.
  runtime::Task<std::optional<GeneratedData>> audioChunkGeneration(
      std::vector<float> audioData, std::optional<std::vector<PoseFeatures>> startPoses,
      std::optional<std::vector<std::vector<float>>> startBlendshapes, std::optional<std::array<float, 3>> gazePose,
      GenerationSettings generationSettings);
  void resetFirstAnimFeatureState();

  // The generator itself, on the calling thread.
  std::optional<GeneratedData> generate(const std::vector<float>& audioData,
                                        const std::optional<std::vector<PoseFeatures>>& startPoses,
                                        const GenerationSettings& settings);

 private:
  runtime::Executor& executor_;
  AnimationModelsManager& models_;
  std::mutex mutex_;
  std::int64_t framesSinceFirst_ = 0;  // sway phase since the first animation
};

}  // namespace zorb::companions
