// UnityRenderingEngine: the bridge to the companion 3D engine plug-in.
//
// Creating it opens the plug-in (dlopen of the path given) and takes the
// engine instance; `start()` registers the notification table and runs the
// engine, which then hands over its functions. Every operation of
// RenderingEngineProtocol converts its arguments to C types and calls the
// registered function; a function the engine did not register is skipped and
// the operation gives its default (no value, 0, an empty array, a failed
// recording). Notifications become EngineEvents on the manager's stream.
//
// A plug-in that cannot be opened leaves the bridge unavailable: `loadError()`
// names the path and the reason, every operation does nothing and the app
// runs on without companions.
//
// The engine instance is one per process and plug-in (its functions take no
// instance and its notifications go to the one table registered): one bridge
// holds it at a time. A bridge made while another one holds the instance of
// the same plug-in (a second app in the process) is unavailable in the same
// way; once the holder is gone, a new bridge takes the instance again.
//
// The engine advances only on the display link: a main-loop timer ticking it
// at the link's rate (30 frames per second unless a recording sets another)
// while the engine runs unpaused; a paused engine's link stands still.
//
// Lives on the main loop; owned by the RenderingEngineManager.
//   UnityRenderingEngine bridge(loop, [&](EngineEvents e) { events.send(e); }, pluginPath);
//   bridge.start();
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/animation/companion_engine_abi.h"
#include "app/companions/animation/engine_events.h"
#include "app/companions/animation/fps_meter.h"
#include "app/companions/animation/rendering_engine_protocol.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"

namespace zorb::companions {

class VideoProcessor;

class UnityRenderingEngine final : public RenderingEngineProtocol {
 public:
  using EventSink = std::function<void(EngineEvents)>;

  static constexpr int BONES_COUNT = 71;
  static constexpr int BLENDSHAPES_COUNT = 52;
  static constexpr int kPoseFloats = BONES_COUNT * 7;  // 497

  UnityRenderingEngine(runtime::MainLoop& loop, EventSink events, const std::filesystem::path& pluginPath,
                       std::string dataBundleId = "com.zorb.companion.engine");
  ~UnityRenderingEngine() override;

  UnityRenderingEngine(const UnityRenderingEngine&) = delete;
  UnityRenderingEngine& operator=(const UnityRenderingEngine&) = delete;

  bool isAvailable() const { return entry_ != nullptr; }
  const std::optional<Error>& loadError() const { return loadError_; }
  bool isLoaded() const { return loaded_; }
  bool isPaused() const { return isUnityPaused_; }
  bool useAsAudioOutput = false;
  const std::string& speechID() const { return speechID_; }
  std::int32_t reviewFrameNumber() const { return reviewFrameNumber_; }
  FPSMeter& fpsMeter() { return *fpsMeter_; }
  // Whether the engine registered this function.
  bool hasDelegate(ZceDelegateId id) const { return delegates_[id] != nullptr; }
  const std::shared_ptr<VideoProcessor>& videoProcessor() const { return videoProcessor_; }

  // Display link: the rate the engine is ticked at.
  void setDisplayLinkRate(int framesPerSecond);
  int displayLinkRate() const { return displayRate_; }
  // Engine settings and the call log of the plug-in (test hooks); false when unknown.
  bool setEngineOption(const std::string& name, const std::string& value);
  std::string engineCallLog() const;

  // RenderingEngineProtocol.
  std::optional<EngineViewFrame> view(int width, int height) override;
  void switchLogLevel(std::int64_t level) override;
  void setRemoteAssetBundlesURL(const std::filesystem::path& folder) override;
  void loadCharacter(std::int64_t sceneId, const std::optional<AvatarEngineConfiguration>& configuration) override;
  void unloadCharacter() override;
  std::optional<std::vector<Keyframe>> getThreeFrames(float step, const AnimationModifier& modifier) override;
  std::optional<std::array<std::vector<float>, 2>> getTwoBlendShapesFrames(float step) override;
  std::optional<std::array<float, 3>> getCameraPosition() override;
  void playCharacterSpeech(const std::string& speechID, std::span<const float> samples, std::int64_t sampleRate,
                           std::span<const float> positions, std::span<const float> rotations, std::int64_t frameCount,
                           std::span<const float> blendShapes, std::int64_t blendShapeFrameCount,
                           std::span<const std::int32_t> emotions, std::span<const float> emotionActivationTimes,
                           std::int64_t emotionsCount) override;
  void appendAudio(std::span<const float> samples) override;
  void appendAnimationData(std::span<const float> positions, std::span<const float> rotations,
                           std::int64_t frameCount) override;
  void appendBlendShapesData(std::span<const float> blendShapes, std::int64_t frameCount) override;
  void interruptAndAppend(std::span<const float> positions, std::span<const float> rotations, std::int64_t frameCount,
                          std::span<const float> blendShapes, std::int64_t blendShapeFrameCount) override;
  void interrupt() override;
  void interruptAndPlay(std::int32_t command, bool flag) override;
  void start() override;
  void startReview() override;
  void stopReview() override;
  void playReview() override;
  void pauseReview() override;
  std::vector<float> getReviewAudioSamples() override;
  void setReviewProgress(float progress) override;
  float getReviewProgress() override;
  runtime::Task<Result<std::filesystem::path>> startVideoRecording(std::shared_ptr<VideoRecorder> recorder,
                                                                   float duration) override;
  void cancelVideoRecording() override;
  void updatePersonality(std::int64_t personality) override;
  std::int64_t getLastAudioPlayedTimeMs() override;
  void playEffect(std::int64_t effect, bool flag) override;
  void buffState(std::int64_t state) override;
  void changeActiveBackground(std::int64_t index) override;
  void loadDynamicBackground(const std::string& url1, const std::string& url2, float a, float b) override;
  void changeCloth(const std::string& outfitId, bool withEffect) override;
  void changeHair(const std::string& hairId) override;
  void changeHairColor(float h, float s, float v, float intensity) override;
  void changeOutfitBackground(const std::string& backgroundId) override;
  void setBackgroundTimingMode(std::int64_t mode) override;

 private:
  template <class Fn>
  Fn delegate(ZceDelegateId id) const {
    return reinterpret_cast<Fn>(delegates_[id]);
  }
  void setPaused(bool paused);
  void emit(EngineEvents event);
  void onVideoFrameRendered(const ZceTexture* texture, float dt);
  static const ZceNativeCalls& nativeCalls();

  runtime::MainLoop& loop_;
  EventSink events_;
  std::unique_ptr<FPSMeter> fpsMeter_;
  void* library_ = nullptr;
  const ZceEntry* entry_ = nullptr;
  ZceEngine* framework_ = nullptr;
  std::optional<Error> loadError_;
  ZceNativeCalls calls_{};
  bool loaded_ = false;
  bool isUnityPaused_ = false;
  runtime::Cancellable pauseTask_;
  runtime::Cancellable displayLink_;
  int displayRate_ = 30;
  std::array<ZceAnyFn, ZCE_DELEGATE_COUNT> delegates_{};
  std::string speechID_;
  std::int32_t reviewFrameNumber_ = -1;
  std::shared_ptr<VideoProcessor> videoProcessor_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
