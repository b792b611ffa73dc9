/*
 * Drives the engine bridge from the main loop and turns its notifications into state, answers to
 * suspended callers and analytics. The bridge callback sends each event into events_; eventLoop
 * reads a subscription and hands events to handle, which updates the scene flags, completes the
 * pending appearance change or wakes callers waiting for the engine to start. A scene must be
 * active and loaded before applyAppearance accepts a change, and one change at most is pending.
 * Suspended callers are answered by a notification, a timeout or the destructor.
 */
#include "app/companions/animation/rendering_engine_manager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/companions/animation/video_recorder.h"
#include "platform/device/device_state.h"

namespace zorb::companions {

// The appearance change waiting for the engine. Dropped unanswered, it fails
// its waiter as `unexpected`, so no caller is left suspended.
struct RenderingEngineManager::AppearanceLoadingTask {
  explicit AppearanceLoadingTask(runtime::Completion<std::optional<AvatarAppearanceLoadingError>> done)
      : continuation(std::move(done)) {}
  // The id and type an OutfitChanged event must carry to count as the answer to this change.
  std::string id;
  AvatarAppearanceItemType type = AvatarAppearanceItemType::outfit;
  runtime::Completion<std::optional<AvatarAppearanceLoadingError>> continuation;
  bool isCompleted = false;
  runtime::Cancellable timeout;

  // The first outcome wins. The engine's answer, the timeout and the destructor all end here, and
  // whichever comes later returns at the check.
  void complete(std::optional<AvatarAppearanceLoadingError> outcome) {
    if (isCompleted) return;
    isCompleted = true;
    continuation(outcome);
  }
  ~AppearanceLoadingTask() { complete(AvatarAppearanceLoadingError::unexpected); }
};

RenderingEngineManager::RenderingEngineManager(runtime::MainLoop& loop, Settings settings, AnalyticsSink analytics,
                                               Diagnostics diagnostics)
    : loop_(loop), settings_(std::move(settings)), analytics_(std::move(analytics)),
      diagnostics_(std::move(diagnostics)) {
  shouldWaitForEngineToLoad_ = true;
  // Subscribe before the bridge exists, so the loop sees every notification.
  auto stream = events_.subscribe();
  // The callback only queues the event; state changes happen later, when eventLoop takes it from
  // the stream.
  bridge_ = std::make_unique<UnityRenderingEngine>(
      loop_, [this](EngineEvents event) { events_.send(event); }, settings_.pluginPath);
  if (settings_.useUnityAsAudioOutput) bridge_->useAsAudioOutput = true;
  unityEngineSubscription_ = runtime::spawn(loop_, eventLoop(std::move(stream)));
}

// The event task goes first, so no notification is handled during teardown. Then the pending
// change fails as unexpected and engine waiters get false, which waitForEngineToLoad turns into
// its error. The bridge goes before events_ is finished because its callback sends there.
RenderingEngineManager::~RenderingEngineManager() {
  unityEngineSubscription_ = {};
  appearanceLoadingTask_.reset();
  for (auto& waiter : engineLoadContinuations_) waiter(false);
  engineLoadContinuations_.clear();
  bridge_.reset();
  events_.finish();
  device::DeviceState::current().setBatteryMonitoringEnabled(false);
}

void RenderingEngineManager::print(const std::string& message) {
  if (diagnostics_) {
    diagnostics_("### " + message);
  } else {
    std::cerr << "### " << message << "\n";
  }
}

// A negative id is ignored, and so is the id already active, even while it is still loading.
// Another id unloads the current scene first.
void RenderingEngineManager::loadCharacter(std::int64_t sceneId,
                                           const std::optional<AvatarEngineConfiguration>& configuration) {
  loop_.assertCurrent();
  if (sceneId < 0) return;
  if (characterSceneIdActive_) {
    if (*characterSceneIdActive_ == sceneId) return;
    print("LOAD: UNLOAD " + std::to_string(*characterSceneIdActive_));
    unloadCharacter();
  }
  // Set after unloadCharacter, which clears both fields; handle compares later load reports with
  // this id.
  characterSceneIdActive_ = sceneId;
  isLoadingCharacter_ = true;
  print("LOAD: LOAD CHAR " + std::to_string(sceneId));
  bridge_->loadCharacter(sceneId, configuration);
}

// Resets the state at once, without waiting for CharacterSceneUnloaded, which is merely logged.
// With no active scene the bridge is not called, but the flags are still cleared.
void RenderingEngineManager::unloadCharacter() {
  loop_.assertCurrent();
  if (characterSceneIdActive_) {
    print("UNLOAD: " + std::to_string(*characterSceneIdActive_));
    bridge_->unloadCharacter();
  }
  print("UNLOAD: UNLOAD FINISH");
  isLoadingCharacter_ = false;
  characterSceneIdActive_.reset();
  isUnityViewReady_ = false;
}

runtime::Task<Result<void>> RenderingEngineManager::waitForEngineToLoad() {
  loop_.assertCurrent();
  if (!shouldWaitForEngineToLoad_) co_return Result<void>{};
  // Relies on the bridge holding a load error whenever it is unavailable, since the result is
  // dereferenced unchecked.
  if (!bridge_->isAvailable()) co_return *bridge_->loadError();
  auto timeout = settings_.engineLoadTimeout;
  auto loaded = co_await runtime::awaitCompletion<bool>([&](runtime::Completion<bool> done) {
    // The completion is held in two places: the list, answered by EngineLoaded or the destructor,
    // and a timer that answers false at the limit.
    engineLoadContinuations_.push_back(done);
    loop_.asyncAfter(timeout, [done] { done(false); });
  });
  if (loaded && *loaded) co_return Result<void>{};
  co_return Error("companion_engine", "the companion engine did not report that it started in time");
}

runtime::Task<void> RenderingEngineManager::eventLoop(runtime::AsyncStream<EngineEvents> stream) {
  while (auto event = co_await stream.next()) {
    // Checked after an event arrives and before it is handled, so an event taken after
    // cancellation is dropped.
    if (co_await runtime::isCancelled()) {
      print("ScreenCaptureListener listener is canceled");
      co_return;
    }
    handle(*event);
  }
}

// Events without a branch here are ignored. A return inside the visitor leaves just that event's
// handling.
void RenderingEngineManager::handle(const EngineEvents& event) {
  std::visit(
      [this](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, engine_event::CharacterSceneUnloaded>) {
          print("UNITY: UNLOADED " + std::to_string(e.sceneId));
        } else if constexpr (std::is_same_v<E, engine_event::CharacterSceneLoaded>) {
          // A late report for an earlier scene must not mark the current one ready: after loading
          // 3 and then 5, a report for 3 is logged and isLoadingCharacter_ stays true.
          if (characterSceneIdActive_ && *characterSceneIdActive_ == e.sceneId) {
            isUnityViewReady_ = true;
            isLoadingCharacter_ = false;
          }
          print("UNITY: LOADED " + std::to_string(e.sceneId));
        } else if constexpr (std::is_same_v<E, engine_event::OutfitChanged>) {
          // Without a pending change, or once the timeout has completed it, there is nobody to
          // answer.
          if (!appearanceLoadingTask_ || appearanceLoadingTask_->isCompleted) return;
          auto type = avatarAppearanceItemType(e.outfitType);
          // An unknown type code gives no type and so counts as a mismatch, which ends the change
          // as unexpected.
          const bool matches = type && *type == appearanceLoadingTask_->type && e.outfitId == appearanceLoadingTask_->id;
          completeAppearance(matches ? std::nullopt
                                     : std::optional<AvatarAppearanceLoadingError>(AvatarAppearanceLoadingError::unexpected));
        } else if constexpr (std::is_same_v<E, engine_event::OutfitLoadingFailed>) {
          if (!appearanceLoadingTask_ || appearanceLoadingTask_->isCompleted) return;
          // The failure's id and type are not compared; it ends whichever change is pending.
          completeAppearance(AvatarAppearanceLoadingError::loadingError);
        } else if constexpr (std::is_same_v<E, engine_event::FpsTracking>) {
          sendFpsReport(e.report);
        } else if constexpr (std::is_same_v<E, engine_event::EngineLoaded>) {
          shouldWaitForEngineToLoad_ = false;
          // Taken out before the calls, so a waiter that touches the member list cannot disturb
          // this loop. The flag is already cleared, so new callers return at once.
          auto waiters = std::move(engineLoadContinuations_);
          engineLoadContinuations_.clear();
          for (auto& waiter : waiters) waiter(true);
        }
      },
      event);
}

// Leaves the task in place; applyAppearance removes it after resuming, and until then another
// change gets busy.
void RenderingEngineManager::completeAppearance(std::optional<AvatarAppearanceLoadingError> outcome) {
  if (appearanceLoadingTask_) appearanceLoadingTask_->complete(outcome);
}

void RenderingEngineManager::sendFpsReport(const EngineFpsTrackingEvent& report) {
  if (!analytics_) return;
  auto& device = device::DeviceState::current();
  const auto state = device.batteryState();
  // A full battery is reported as charging too.
  const bool charging = state == device::BatteryState::charging || state == device::BatteryState::full;
  telemetry::AnalyticsProperties p;
  p["average_fps"] = report.averageFps;
  p["critical_fps_ratio"] = report.criticalFpsRatio;
  p["quality_preset_name"] = report.qualityPresetName;
  p["time_since_startup"] = report.timeSinceStartup;
  p["time_since_tracking_session_start"] = report.timeSinceTrackingSessionStart;
  p["tracking_session_index"] = report.trackingSessionIndex;
  p["scene_id"] = report.sceneId;
  // Absent ids leave their keys out of the event instead of sending empty values.
  if (report.clothId) p["outfit_id"] = *report.clothId;
  if (report.hairId) p["hairstyle_id"] = *report.hairId;
  if (report.backgroundIds) {
    std::string joined;
    // The ids a and b become "a,b"; a present but empty list still sends the key, with empty text.
    for (const auto& id : *report.backgroundIds) joined += (joined.empty() ? "" : ",") + id;
    p["background_ids"] = joined;
  }
  p["battery_charge_level"] = static_cast<double>(device.batteryLevel());
  p["battery_is_charging"] = charging;
  p["thermal_state"] = static_cast<std::int64_t>(device.thermalState());
  analytics_("companion_average_fps", p);
}

// Returns nullopt on success. It answers busy when no scene is active, the scene is still loading
// or another change is pending.
runtime::Task<std::optional<AvatarAppearanceLoadingError>> RenderingEngineManager::applyAppearance(
    EngineAppearanceChange action) {
  loop_.assertCurrent();
  if (!characterSceneIdActive_ || isLoadingCharacter_ || appearanceLoadingTask_) {
    co_return AvatarAppearanceLoadingError::busy;
  }
  // A hair colour is sent without a pending task or timeout, so success here means that the call
  // was made, not that the engine confirmed it.
  if (auto* color = std::get_if<EngineAppearanceChange::HairColor>(&action.value)) {
    bridge_->changeHairColor(static_cast<float>(color->color.h), static_cast<float>(color->color.s),
                             static_cast<float>(color->color.v), static_cast<float>(color->color.intensity));
    co_return std::nullopt;
  }
  auto outcome = co_await runtime::awaitCompletion<std::optional<AvatarAppearanceLoadingError>>(
      [&](runtime::Completion<std::optional<AvatarAppearanceLoadingError>> done) {
        auto task = std::make_unique<AppearanceLoadingTask>(done);
        std::visit(
            [&](const auto& change) {
              using C = std::decay_t<decltype(change)>;
              if constexpr (std::is_same_v<C, EngineAppearanceChange::Cloth>) {
                task->id = change.outfitId;
                task->type = AvatarAppearanceItemType::outfit;
              } else if constexpr (std::is_same_v<C, EngineAppearanceChange::HairStyle>) {
                task->id = change.hairId;
                task->type = AvatarAppearanceItemType::hairStyle;
              } else if constexpr (std::is_same_v<C, EngineAppearanceChange::OutfitBackground>) {
                task->id = change.backgroundId;
                task->type = AvatarAppearanceItemType::background;
              }
            },
            action.value);
        // An answer that never comes fails the change at the bound.
        task->timeout = loop_.scheduleTimer(settings_.appearanceTimeout, false, [this] {
          completeAppearance(AvatarAppearanceLoadingError::unexpected);
        });
        // Stored before the bridge is called: an answer handled with no task in place would be
        // ignored, and the change would then run into its timeout.
        appearanceLoadingTask_ = std::move(task);
        std::visit(
            [&](const auto& change) {
              using C = std::decay_t<decltype(change)>;
              if constexpr (std::is_same_v<C, EngineAppearanceChange::Cloth>) {
                bridge_->changeCloth(change.outfitId, change.withEffect);
              } else if constexpr (std::is_same_v<C, EngineAppearanceChange::HairStyle>) {
                bridge_->changeHair(change.hairId);
              } else if constexpr (std::is_same_v<C, EngineAppearanceChange::OutfitBackground>) {
                bridge_->changeOutfitBackground(change.backgroundId);
              }
            },
            action.value);
      });
  // Frees the slot, so the next change is no longer refused as busy.
  appearanceLoadingTask_.reset();
  // Two optionals are nested: an empty outer one means no outcome was delivered, while an empty
  // inner one means success.
  if (!outcome) co_return AvatarAppearanceLoadingError::unexpected;
  co_return *outcome;
}

// Scales to fit 1080 by 1920 in portrait or 1920 by 1080 otherwise, keeping the proportions;
// smaller sizes are enlarged. 512 by 960 uses min(2, 2.11) and gives 1024 by 1920. A square takes
// the second case: 960 by 960 gives 1080 by 1080.
std::pair<int, int> RenderingEngineManager::videoSize(double w, double h) {
  double scale = w < h ? std::min(1920.0 / h, 1080.0 / w) : std::min(1080.0 / h, 1920.0 / w);
  return {static_cast<int>(w * scale), static_cast<int>(h * scale)};
}

runtime::Task<std::optional<std::filesystem::path>> RenderingEngineManager::recordVideo(std::vector<float> audioSamples) {
  loop_.assertCurrent();
  auto [width, height] = videoSize(settings_.screenWidth, settings_.screenHeight);
  const auto output = settings_.temporaryDirectory / "mirelvideo.mp4";
  std::error_code ignored;
  // The file name is fixed, so an earlier recording is replaced. The error code is discarded, and
  // a failed removal does not by itself stop the recording.
  std::filesystem::remove(output, ignored);
  auto recorder = VideoRecorder::create(output, frameRate, static_cast<std::int32_t>(audioSampleRate), audioSamples,
                                        width, height);
  if (!recorder) {
    print("Error starting video recording: cannot create the recorder for " + output.string());
    co_return std::nullopt;
  }
  // Started once the recorder exists, so a failed creation leaves the review unplayed.
  bridge_->playReview();
  // Length in seconds: 48000 samples at a rate of 24000 would give 2. A rate of zero gives 0
  // instead of a division by zero.
  const float duration = audioSampleRate > 0 ? static_cast<float>(audioSamples.size()) / audioSampleRate : 0;
  auto recording = bridge_->startVideoRecording(recorder, duration);
  auto result = co_await std::move(recording);
  if (!result) {
    print("Error recording video: " + result.error().message());
    co_return std::nullopt;
  }
  co_return *result;
}

}  // namespace zorb::companions
