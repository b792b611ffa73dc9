// The app program's companion calls' own state (the voice session, the
// engine and the resources they are built over), and the companion objects
// of the voice session as the main view model sees them over that state.
//
// Main loop only; the state lives as long as its AppCompanionCalls.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/animation/animation_inference.h"
#include "app/companions/characters/heartbeat_haptic.h"
#include "app/shell/main/main_companions.h"
#include "platform/audio/audio_session.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/task_handle.h"
#include "app/root/companion_calls.h"
#include "app/root/companion_share_sheet.h"

namespace zorb::appui {
class ODRManager;
}
namespace zorb::companions {
class AnimationReviewController;
class AvatarViewModel;
class RenderingEngineManager;
}  // namespace zorb::companions
namespace zorb::foundation {
class LocalOnDemandResources;
}
namespace zorb::voice {
class VoiceCompanions;
}

namespace zorb::root {

// The companion objects of the voice session as the main view model sees
// them.
class AppMainCompanions final : public shell::MainCompanions {
 public:
  explicit AppMainCompanions(AppCompanionCalls::State& state) : state_(state) {}
  bool hasConfiguration() const override;
  std::vector<shell::CompanionCharacter> characters() const override;
  std::vector<shell::CompanionCharacter> visibleCharacters() const override;
  std::optional<std::string> systemPrompt(const std::string& companionID) const override;
  bool allRequiredResourcesLoaded() const override;
  bool resourcesOnDevice() const override;
  void ensureRequiredResourcesLoaded(std::function<void()> then) override;
  void loadCompanionResources(const std::string& version) override;
  void unloadCharacter() override;
  void stopCharacterController() override;
  void loadSelectedCharacter() override;
  // The call also starts and stops it with the voice session's character.
  void startAnimationConversation() override;
  void stopAnimationConversation() override;
  void setNotificationFollowup(std::optional<models::CompanionFollowup> followup) override;
  void setLoadedFromTextChat(bool loaded) override;

 private:
  companions::AvatarViewModel* model() const;
  AppCompanionCalls::State& state_;
};

struct AppCompanionCalls::State {
  AppCompanionParts parts;
  std::filesystem::path root;
  std::unique_ptr<foundation::LocalOnDemandResources> onDemand;
  std::unique_ptr<appui::ODRManager> odr;
  std::unique_ptr<companions::RenderingEngineManager> engine;
  // The app's animation models, which every call's speech animation
  // generates with.
  companions::AnimationModelsManager animationModels;
  // The clip recorder of the calls: made before and gone after the voice session.
  std::unique_ptr<companions::AnimationReviewController> review;
  companions::HapticsEngine haptics;
  audio::AudioSession audioSession;
  std::unique_ptr<voice::VoiceManager> voice;
  // The clip share sheet over the review; gone before the voice session.
  std::unique_ptr<AppCompanionShareSheet> shareSheet;
  // Text the call never sent (it ended before its connection opened) is
  // reported with the app's error alert.
  runtime::Cancellable unsentText;
  companions::CompanionCall* call = nullptr;
  bool made = false;
  bool built = false;
  bool closed = false;
  std::unique_ptr<AppMainCompanions> mainCompanions;
  std::vector<runtime::TaskHandle<void>> tasks;

  void log(const std::string& line, telemetry::LogLevel level = telemetry::LogLevel::info) const {
    if (parts.log) parts.log("companion: " + line, level);
  }
  // The store's selected companion; none without a store.
  std::optional<std::string> selected() const;
  std::unique_ptr<voice::VoiceCompanions> makeCompanions();
};

}  // namespace zorb::root
