// RenderingEngineManager: the one owner of the companion 3D engine. It owns
// the bridge, keeps the state of the one character scene that may be loaded,
// lets callers wait until the engine has started, forwards every engine
// notification into one shared stream and reacts to some itself: scene
// loaded, engine loaded, appearance answers and frame-rate reports (sent as
// the analytics event "companion_average_fps" with the device's battery and
// thermal state).
//
// Waits on the engine are bounded by settings: a caller of
// `waitForEngineToLoad()` gets an error at the bound instead of hanging, and
// an appearance change unanswered at its bound fails as `unexpected`.
//
// Its diagnostic lines ("### " and the message) go to the diagnostic stream.
//
// Lives on the main loop; one per app.
//   RenderingEngineManager manager(loop, {.pluginPath = path});
//   manager.renderingImplementation().start();
//   co_await manager.waitForEngineToLoad();
//   manager.loadCharacter(1, std::nullopt);
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/companions/animation/event_broadcast.h"
#include "app/companions/animation/engine_events.h"
#include "app/companions/animation/unity_rendering_engine.h"
#include "app/companions/appearance/color_hsv.h"
#include "app/telemetry/analytics_value.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {

// One appearance change for `applyAppearance`.
struct EngineAppearanceChange {
  struct Cloth { std::string outfitId; bool withEffect = false; };
  struct HairStyle { std::string hairId; };
  struct HairColor { ColorHSV color; };
  struct OutfitBackground { std::string backgroundId; };
  std::variant<Cloth, HairStyle, HairColor, OutfitBackground> value;
};

class RenderingEngineManager {
 public:
  struct Settings {
    std::filesystem::path pluginPath;
    bool useUnityAsAudioOutput = false;
    // Bounds of the waits on the engine.
    std::chrono::milliseconds engineLoadTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds appearanceTimeout{std::chrono::seconds(15)};
    // The screen in points, for the size of recorded clips.
    double screenWidth = 390;
    double screenHeight = 844;
    std::filesystem::path temporaryDirectory = std::filesystem::temp_directory_path();
  };
  using AnalyticsSink = std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)>;
  using Diagnostics = std::function<void(const std::string& line)>;

  static constexpr int frameRate = 30;

  RenderingEngineManager(runtime::MainLoop& loop, Settings settings, AnalyticsSink analytics = {},
                         Diagnostics diagnostics = {});
  ~RenderingEngineManager();

  RenderingEngineManager(const RenderingEngineManager&) = delete;
  RenderingEngineManager& operator=(const RenderingEngineManager&) = delete;

  RenderingEngineProtocol& renderingImplementation() { return *bridge_; }
  UnityRenderingEngine& bridge() { return *bridge_; }
  // False when the engine could not be loaded; companions are then unavailable.
  bool isAvailable() const { return bridge_->isAvailable(); }
  runtime::MainLoop& loop() { return loop_; }

  void loadCharacter(std::int64_t sceneId, const std::optional<AvatarEngineConfiguration>& configuration);
  void unloadCharacter();
  // Returns once the engine reported that it started; an error at the bound.
  runtime::Task<Result<void>> waitForEngineToLoad();

  // Applies one change to the shown character and waits for the engine's answer.
  runtime::Task<std::optional<AvatarAppearanceLoadingError>> applyAppearance(EngineAppearanceChange action);
  // Records the review with these samples as its audio; the clip or none.
  runtime::Task<std::optional<std::filesystem::path>> recordVideo(std::vector<float> audioSamples);
  // The clip size of the character's view for a screen of w × h points.
  static std::pair<int, int> videoSize(double w, double h);

  runtime::AsyncStream<EngineEvents> eventsStream() { return events_.subscribe(); }

  const std::optional<std::int64_t>& characterSceneIdActive() const { return characterSceneIdActive_; }
  bool isLoadingCharacter() const { return isLoadingCharacter_; }
  bool shouldWaitForEngineToLoad() const { return shouldWaitForEngineToLoad_; }
  bool isUnityViewReady() const { return isUnityViewReady_; }
  bool hasPendingAppearanceChange() const { return appearanceLoadingTask_ != nullptr; }
  // A scene is active and not loading: callers may act on the engine.
  bool isSceneUsable() const { return characterSceneIdActive_ && !isLoadingCharacter_; }
  std::int64_t audioSampleRate = 24000;

 private:
  struct AppearanceLoadingTask;
  runtime::Task<void> eventLoop(runtime::AsyncStream<EngineEvents> stream);
  void handle(const EngineEvents& event);
  void sendFpsReport(const EngineFpsTrackingEvent& report);
  void print(const std::string& message);
  void completeAppearance(std::optional<AvatarAppearanceLoadingError> outcome);

  runtime::MainLoop& loop_;
  Settings settings_;
  AnalyticsSink analytics_;
  Diagnostics diagnostics_;
  EventBroadcast<EngineEvents> events_;
  std::unique_ptr<UnityRenderingEngine> bridge_;
  std::optional<std::int64_t> characterSceneIdActive_;
  bool isLoadingCharacter_ = false;
  bool shouldWaitForEngineToLoad_ = true;
  bool isUnityViewReady_ = false;
  std::vector<runtime::Completion<bool>> engineLoadContinuations_;
  std::unique_ptr<AppearanceLoadingTask> appearanceLoadingTask_;
  runtime::TaskHandle<void> unityEngineSubscription_;
};

}  // namespace zorb::companions
