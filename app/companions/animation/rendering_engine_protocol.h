// RenderingEngineProtocol: every operation the app asks of the companion 3D
// engine. The engine bridge (UnityRenderingEngine) is the implementation.
//
// Lives on the main loop: every operation is called there. Callers other
// than the engine manager act only while a character scene is active and
// not loading (see RenderingEngineManager::isSceneUsable).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/companions/animation/avatar_engine_configuration.h"
#include "app/companions/animation/engine_commands.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::companions {

class VideoRecorder;

// The engine's root view drawn at one moment: BGRA pixels, premultiplied.
struct EngineViewFrame {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bgra;
};

class RenderingEngineProtocol {
 public:
  virtual ~RenderingEngineProtocol() = default;

  // The root view drawn at the given size; none while the engine is not running.
  virtual std::optional<EngineViewFrame> view(int width, int height) = 0;
  virtual void switchLogLevel(std::int64_t level) = 0;
  virtual void setRemoteAssetBundlesURL(const std::filesystem::path& folder) = 0;
  virtual void loadCharacter(std::int64_t sceneId, const std::optional<AvatarEngineConfiguration>& configuration) = 0;
  virtual void unloadCharacter() = 0;
  virtual std::optional<std::vector<Keyframe>> getThreeFrames(float step, const AnimationModifier& modifier) = 0;
  virtual std::optional<std::array<std::vector<float>, 2>> getTwoBlendShapesFrames(float step) = 0;
  virtual std::optional<std::array<float, 3>> getCameraPosition() = 0;
  virtual void playCharacterSpeech(const std::string& speechID, std::span<const float> samples, std::int64_t sampleRate,
                                   std::span<const float> positions, std::span<const float> rotations,
                                   std::int64_t frameCount, std::span<const float> blendShapes,
                                   std::int64_t blendShapeFrameCount, std::span<const std::int32_t> emotions,
                                   std::span<const float> emotionActivationTimes, std::int64_t emotionsCount) = 0;
  virtual void appendAudio(std::span<const float> samples) = 0;
  virtual void appendAnimationData(std::span<const float> positions, std::span<const float> rotations,
                                   std::int64_t frameCount) = 0;
  virtual void appendBlendShapesData(std::span<const float> blendShapes, std::int64_t frameCount) = 0;
  virtual void interruptAndAppend(std::span<const float> positions, std::span<const float> rotations,
                                  std::int64_t frameCount, std::span<const float> blendShapes,
                                  std::int64_t blendShapeFrameCount) = 0;
  virtual void interrupt() = 0;
  virtual void interruptAndPlay(std::int32_t command, bool flag) = 0;
  virtual void start() = 0;
  virtual void startReview() = 0;
  virtual void stopReview() = 0;
  virtual void playReview() = 0;
  virtual void pauseReview() = 0;
  virtual std::vector<float> getReviewAudioSamples() = 0;
  virtual void setReviewProgress(float progress) = 0;
  virtual float getReviewProgress() = 0;
  // Renders the review into the recorder; the finished file or the error.
  virtual runtime::Task<Result<std::filesystem::path>> startVideoRecording(std::shared_ptr<VideoRecorder> recorder,
                                                                           float duration) = 0;
  virtual void cancelVideoRecording() = 0;
  virtual void updatePersonality(std::int64_t personality) = 0;
  virtual std::int64_t getLastAudioPlayedTimeMs() = 0;
  virtual void playEffect(std::int64_t effect, bool flag) = 0;
  virtual void buffState(std::int64_t state) = 0;
  virtual void changeActiveBackground(std::int64_t index) = 0;
  virtual void loadDynamicBackground(const std::string& url1, const std::string& url2, float a, float b) = 0;
  virtual void changeCloth(const std::string& outfitId, bool withEffect) = 0;
  virtual void changeHair(const std::string& hairId) = 0;
  virtual void changeHairColor(float h, float s, float v, float intensity) = 0;
  virtual void changeOutfitBackground(const std::string& backgroundId) = 0;
  virtual void setBackgroundTimingMode(std::int64_t mode) = 0;
};

}  // namespace zorb::companions
