// AvatarViewModel: the companion session model. It holds the remotely
// configured companion world (the configuration with external and stored
// custom prompts merged in, the appearance catalogues, the characters this
// user may see), the user's custom system prompts, and the resource side of
// a companion: the on-demand resources (asset bundles and animation
// models), the engine start shared by concurrent loads, and loading the
// selected character with its appearance and animation presets.
//
// Stored custom prompts live under "customAvatarSystemPromptsKey": a
// dictionary from avatar id to the JSON text of that avatar's list. At load
// they are merged into the configured list by id, a stored entry replacing
// the configured one of the same id, so saving and reloading never repeats
// an entry.
//
// Characters marked adult are shown only when kids mode is off, the mature
// voice setting is on and the user's birth year is known and at least 18
// years back: an unknown age does not meet the requirement.
//
// Lives on the main loop: every operation is called there and its tasks run
// there. Owned by the voice session's companion objects; borrows its
// collaborators, which must outlive it.
//   AvatarViewModel model(deps);
//   model.ensureRequiredResourcesLoaded([] { ... });   // then the character is loaded
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/companions/animation/animation_conversation_controller.h"
#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/appearance/controller/avatar_appearance_controller.h"
#include "app/companions/config/avatar_config.h"
#include "app/companions/config/avatar_config_extras.h"
#include "app/companions/config/companion_configuration_loader.h"
#include "app/models/companion_models.h"
#include "app/telemetry/analytics_value.h"
#include "app/ui/odr_manager.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {
class UserManager;
}

namespace zorb::companions {

class AvatarViewModel {
 public:
  struct Dependencies {
    runtime::MainLoop* loop = nullptr;
    chat::UserManager* userManager = nullptr;
    AnimationConversationController* animationConversationController = nullptr;
    const featureflags::FeatureFlagClient* flags = nullptr;
    foundation::UserDefaults* defaults = nullptr;
    // The app's feature-flags-updated signal; each value reloads the configuration.
    std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
    // The conversation store's selected companion id (none: "none").
    std::function<std::optional<std::string>()> selectedCompanionID;
    RenderingEngineManager* engine = nullptr;
    appui::ODRManager* odr = nullptr;
    // Analytics events (every destination).
    std::function<void(const std::string& name, const telemetry::AnalyticsProperties&)> analytics;
    // Error-level app log lines; standard error when empty.
    std::function<void(std::string_view)> logError;
    // Diagnostic print lines; standard error when empty.
    std::function<void(std::string_view)> print;
    // The debug logger (subsystem "companion", category "avatar"); dropped when empty.
    std::function<void(std::string_view)> debug;
    // The personalisation request (CreateVanePersonalisation); none: nothing sent.
    std::function<runtime::Task<Result<void>>()> requestVanePersonalisation;
    // Turns the device's battery monitoring on.
    std::function<void()> enableBatteryMonitoring;
    // The models bundled with the app, for the animation controller.
    std::filesystem::path bundleModels;
    // Events of the appearance controllers made for loaded characters.
    AvatarAppearanceController::AnalyticsSink appearanceAnalytics;
  };

  static constexpr const char* kResourceVersion = "f1cfb4d30";
  static constexpr const char* kCustomPromptsKey = "customAvatarSystemPromptsKey";
  static constexpr const char* kLingerieOutfitId = "99be752c-913d-48ba-a1c8-c26c1c89d678";

  explicit AvatarViewModel(Dependencies deps);
  ~AvatarViewModel();
  AvatarViewModel(const AvatarViewModel&) = delete;
  AvatarViewModel& operator=(const AvatarViewModel&) = delete;

  // ---- Configuration ----------------------------------------------------------
  void reloadConfig();
  std::vector<AvatarCharacter> visibleCharacters() const;
  std::vector<AvatarFollowUpSuggestion> hiddenGoalSuggestions() const;
  void saveCustomSystemPrompt(const CustomAvatarSystemPrompt& prompt, const std::string& avatarId);
  void deleteCustomSystemPrompt(const std::string& promptId, const std::string& avatarId);
  void persistCustomSystemPrompts(const std::vector<CustomAvatarSystemPrompt>& prompts, const std::string& avatarId);
  std::map<std::string, std::vector<CustomAvatarSystemPrompt>> loadCustomSystemPrompts() const;
  // Puts the lingerie outfit on (true) or takes it off; a failure of the
  // appearance controller comes back and leaves `isDressed` unchanged.
  runtime::Task<Result<void>> setLingerie(bool wearing);

  // ---- Resources and engine ------------------------------------------------------
  void ensureRequiredResourcesLoaded(std::function<void()> then = nullptr);
  runtime::Task<void> loadSelectedCharacter();
  runtime::Task<void> startRenderingEngine();
  void loadCharacterIntoEngine(const AvatarCharacter& character);
  void applyGenerationSettings();
  runtime::Task<void> loadRequiredResources(std::string version, std::function<void()> completion);
  void saveDirectories(const std::filesystem::path& assets, const std::filesystem::path& models,
                       const std::string& version, const std::function<void()>& completion);
  runtime::Task<void> warmUpEngine();

  std::string selectedCompanionId() const;
  RenderingEngineManager* engine() const { return deps_.engine; }
  chat::UserManager* userManager() const { return deps_.userManager; }

  // ---- State read and written by the screens and games -------------------------------
  std::optional<AvatarConfig> config;
  std::optional<AvatarConfigExtras> configExtras;
  std::vector<AvatarCharacter> characters;
  std::shared_ptr<AvatarAppearanceController> appearanceController;
  AvatarSettings avatarSettings;
  double allRequiredResourcesLoadingProgress = 0;
  bool isLoadingAllRequiredResources = false;
  bool allRequiredResourcesLoaded = false;
  std::optional<std::filesystem::path> assetsDir;
  std::optional<std::filesystem::path> modelsDir;
  bool isDressed = true;
  bool isSelfieModeActive = false;
  bool isGunsModeActive = false;
  std::optional<models::CompanionFollowup> notificationFollowup;
  bool isLoadedFromTextChat = false;
  // Character loads started (tasks A and B of a load), for the screens.
  int characterLoadCount = 0;
  int engineStartCount = 0;

 private:
  struct StartShare;
  runtime::Task<void> loadCharacterAppearanceAndScene(AvatarCharacter character);
  runtime::Task<void> loadSelectedCharacterThen(std::function<void()> done);
  runtime::Task<void> applyGenerationSettingsTask();
  runtime::Task<void> startSharedEngine(std::shared_ptr<StartShare> share);
  void spawnTask(runtime::Task<void> task);
  void print(std::string_view line) const;
  void logError(std::string_view line) const;
  void debug(std::string_view line) const;
  void sendEvent(const std::string& name, telemetry::AnalyticsProperties properties) const;

  Dependencies deps_;
  runtime::Cancellable flagsSubscription_;
  std::shared_ptr<StartShare> unityStartTask_;
  bool resourcesRequested_ = false;
  std::vector<runtime::TaskHandle<void>> tasks_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The guarded engine routines of the games and the starter: each number or
// command reaches the engine only while a character scene is active and no
// character is loading; otherwise it is dropped.
void playEngineEffects(RenderingEngineManager& engine, const std::vector<std::int64_t>& effects);
void interruptAndPlayAnimation(RenderingEngineManager& engine, std::int32_t command, bool flag);

}  // namespace zorb::companions
