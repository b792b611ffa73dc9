#include "app/companions/animation/animation_inference.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>

#include "app/companions/animation/companion_engine_abi.h"

namespace zorb::companions {

namespace {

constexpr std::string_view kModelMagic = "ZORB-ANIMATION-MODEL 1";

Result<void> checkModel(const std::filesystem::path& path) {
  // A compiled model is a folder; its description file carries the marker.
  const auto file = std::filesystem::is_directory(path) ? path / "model.txt" : path;
  std::ifstream in(file);
  if (!in) return Error("animation_models", "model file missing: " + path.string());
  std::string first;
  std::getline(in, first);
  if (first != kModelMagic) return Error("animation_models", "model file corrupt: " + path.string());
  return {};
}

}  // namespace

Result<void> AnimationModelsManager::loadModels(const AnimationModelURLs& urls) {
  for (const auto* url : urls.all()) {
    if (!*url) return Error("animation_models", "a model location is missing");
    if (auto ok = checkModel(**url); !ok) return ok;
  }
  std::lock_guard lock(mutex_);
  loaded_ = true;
  return {};
}

void AnimationModelsManager::unloadModels() {
  std::lock_guard lock(mutex_);
  loaded_ = false;
}

bool AnimationModelsManager::isLoaded() const {
  std::lock_guard lock(mutex_);
  return loaded_;
}

std::vector<PoseFeatures> PoseFeatures::keyframesToPoseFeatures(const std::vector<Keyframe>& anim_data) {
  std::vector<PoseFeatures> out;
  out.reserve(anim_data.size());
  for (const auto& k : anim_data) out.push_back({k.positions, k.rotations});
  return out;
}

runtime::Task<std::optional<GeneratedData>> AnimationInferenceController::audioChunkGeneration(
    std::vector<float> audioData, std::optional<std::vector<PoseFeatures>> startPoses,
    std::optional<std::vector<std::vector<float>>> startBlendshapes, std::optional<std::array<float, 3>> gazePose,
    GenerationSettings generationSettings) {
  (void)startBlendshapes;
  (void)gazePose;
  // Named first: g++ 12 mishandles temporaries with non-trivial members
  // inside a co_await expression.
  auto generation = runtime::runOn(executor_, [this, audio = std::move(audioData), poses = std::move(startPoses),
                                               settings = generationSettings] { return generate(audio, poses, settings); });
  auto result = co_await generation;
  co_return result;
}

void AnimationInferenceController::resetFirstAnimFeatureState() {
  std::lock_guard lock(mutex_);
  framesSinceFirst_ = 0;
}

std::optional<GeneratedData> AnimationInferenceController::generate(
    const std::vector<float>& audio, const std::optional<std::vector<PoseFeatures>>& startPoses,
    const GenerationSettings& settings) {
  if (!models_.isLoaded()) return std::nullopt;
  constexpr std::int64_t kLeft = 6000, kRight = 5000, kPerFrame = 500;
  const auto total = static_cast<std::int64_t>(audio.size());
  const std::int64_t frames = (total - kLeft - kRight) / kPerFrame;
  if (frames <= 0) return std::nullopt;
  std::int64_t phase;
  {
    std::lock_guard lock(mutex_);
    phase = framesSinceFirst_;
    framesSinceFirst_ += frames;
  }
  GeneratedData data;
  data.numFrames = frames;
  data.positions.assign(static_cast<std::size_t>(frames * ZCE_BONES_COUNT * 3), 0.0f);
  data.rotations.assign(static_cast<std::size_t>(frames * ZCE_BONES_COUNT * 4), 0.0f);
  data.blendshapes.assign(static_cast<std::size_t>(frames * ZCE_BLENDSHAPES_COUNT), 0.0f);
  // The start pose: the last given one, or the rest pose.
  std::vector<float> basePositions(ZCE_BONES_COUNT * 3, 0.0f);
  std::vector<float> baseRotations(ZCE_BONES_COUNT * 4, 0.0f);
  for (int b = 0; b < ZCE_BONES_COUNT; ++b) baseRotations[b * 4] = 1.0f;  // (w, x, y, z) identity
  if (startPoses && !startPoses->empty()) {
    const auto& last = startPoses->back();
    if (last.positions.size() == basePositions.size()) basePositions = last.positions;
    if (last.rotations.size() == baseRotations.size()) baseRotations = last.rotations;
  }
  const bool idle = settings.animationStyle == settings.idleAnimationStyle;
  const float swayAmplitude = idle ? 0.5f : 1.5f;  // app units (centimetres)
  for (std::int64_t f = 0; f < frames; ++f) {
    const float* window = audio.data() + kLeft + f * kPerFrame;
    double energy = 0;
    for (std::int64_t i = 0; i < kPerFrame; ++i) energy += double(window[i]) * window[i];
    const double rms = std::sqrt(energy / kPerFrame);
    const float jaw = static_cast<float>(std::clamp(rms * 6.0, 0.0, 1.0));
    const double t = static_cast<double>(phase + f) / 30.0;
    // Ease from the start pose into the sway over the first frames.
    const float ease = static_cast<float>(std::min(1.0, (f + 1) / 8.0));
    float* pos = data.positions.data() + f * ZCE_BONES_COUNT * 3;
    float* rot = data.rotations.data() + f * ZCE_BONES_COUNT * 4;
    std::copy(basePositions.begin(), basePositions.end(), pos);
    std::copy(baseRotations.begin(), baseRotations.end(), rot);
    pos[0] = basePositions[0] * (1 - ease) + ease * swayAmplitude * static_cast<float>(std::sin(2 * std::numbers::pi * 0.4 * t));
    // Bone 1 (the head): a small nod around the first axis, in (w, x, y, z).
    const double nod = ease * (0.05 * std::sin(2 * std::numbers::pi * 0.7 * t) + 0.08 * jaw);
    rot[4] = static_cast<float>(std::cos(nod / 2));
    rot[5] = static_cast<float>(std::sin(nod / 2));
    rot[6] = 0;
    rot[7] = 0;
    float* face = data.blendshapes.data() + f * ZCE_BLENDSHAPES_COUNT;
    face[ZCE_BLEND_JAW_OPEN] = jaw;
    face[ZCE_BLEND_MOUTH_CLOSE] = jaw < 0.02f ? 1.0f : 0.0f;
    face[ZCE_BLEND_MOUTH_FUNNEL] = jaw * 0.3f;
  }
  return data;
}

}  // namespace zorb::companions
