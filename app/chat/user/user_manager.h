// UserManager: the signed-in user's state for the whole app: the profile,
// the stored settings (user_settings.h), the language-model lists and the
// model the user selected, the voice personalities, the custom companion
// prompts and the reset at logout.
//
// It is also what the chat view model reads of the user (`UserStateSource`,
// its base): the fields the chat view model and the composer read are
// refreshed from the stored settings whenever they change through this
// object, so the app holds one user manager. It is in namespace `zorb::chat`
// with the rest of the chat layer; the stored keys are in `chat::keys`
// (`shell::settings` is the settings screens' namespace).
//
// Lives on the main loop: every setting is written there. Feature-flag
// updates may arrive on any thread; the configuration they trigger is
// reloaded on the main loop. Remote calls run in tasks on the main loop and
// are dropped when the manager is gone.
//
//   auto manager = UserManager::create(dependencies);
//   manager->set(keys::voiceSpeed, 1.5);
//   models::ZorbLanguageModel model = manager->selectedModel();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/chat/user/privacy_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user_state_source.h"
#include "app/models/analytics_config.h"
#include "app/models/presets.h"
#include "app/models/theme_mode.h"
#include "app/models/user_profile.h"
#include "app/models/voice_mode_config.h"
#include "app/models/zorb_language_model.h"
#include "app/session/credentials.h"
#include "app/session/session_error.h"
#include "app/telemetry/log_level.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"

namespace zorb::backend {
class ZorbBackendProtocol;
}  // namespace zorb::backend

namespace zorb::chat {

struct UserManagerDependencies {
  runtime::MainLoop* loop = nullptr;
  foundation::UserDefaults* store = nullptr;
  // Gates and dynamic configs; a missing client reads every gate as off.
  const featureflags::FeatureFlagClient* flags = nullptr;
  // The current backend; null while there is none.
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // The session's current credentials.
  std::function<std::optional<session::Credentials>()> credentials;
  // The session model's user request; none: profiles are never fetched.
  std::function<runtime::Task<session::SessionOutcome<models::UserProfile>>()> getUser;
  // The app view model's feature-flag update signal.
  runtime::Publisher<std::monostate> featureFlagsUpdated{[](auto) { return runtime::Cancellable(); }};
  // The app log.
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // Logout: analytics identity, crash-report user and customer messaging.
  std::function<void()> resetIdentity;
  // The conversation store's selected companion id (none: no store yet).
  std::function<std::optional<std::string>()> selectedCompanionID;
  // One analytics event; `productAnalyticsOnly` for events carrying what
  // the user wrote.
  std::function<void(const std::string& name, const foundation::Json& properties, bool productAnalyticsOnly)> event;
  // The rating prompt: "Are you enjoying using Zorb so far?" with its
  // answers, the feedback form with the text typed, and the store's
  // review request.
  std::function<void(std::function<void()> yes, std::function<void()> no)> presentEnjoyPrompt;
  std::function<void(std::function<void(std::string text)> ok)> presentFeedbackForm;
  std::function<void()> requestReview;
};

class UserManager : public UserStateSource, public std::enable_shared_from_this<UserManager> {
 public:
  // Builds the manager and subscribes it.
  static std::shared_ptr<UserManager> create(UserManagerDependencies dependencies);

  ~UserManager();
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  // ---- Stored settings ----------------------------------------------------
  template <class Codec>
  typename Codec::Value get(const Setting<Codec>& setting) const {
    return settings_.get(setting);
  }
  // Writes on the main loop (checked) and refreshes the chat layer's view.
  template <class Codec>
  void set(const Setting<Codec>& setting, const typename Codec::Value& value) {
    checkMainLoop();
    settings_.set(setting, value);
    refreshChatView();
  }
  UserSettings& settings() { return settings_; }

  // ---- Subjects -------------------------------------------------------------
  runtime::PassthroughSubject<std::optional<models::ZorbDynamicTypeSize>> setOverrideDynamicTypeSize;
  // Each birth year entered in the age check, or none when it ended
  // without one (the chat layer's `birthYearEntries`).
  runtime::PassthroughSubject<std::optional<int>>& didSetBirthYear = birthYearEntries;
  runtime::PassthroughSubject<models::ThemeMode> updateThemeMode;
  runtime::PassthroughSubject<bool> didChangeAutocorrect;
  bool doNotResetPersonality = false;

  // ---- Queries -----------------------------------------------------------------
  // The live profile, else the cached one, else an empty profile.
  models::UserProfile profile() const;
  std::int64_t currentRelationshipExp() const;
  bool canStartVoiceMode(bool busy, const std::optional<session::Credentials>& credentials, std::uint8_t inputMode) const;
  std::optional<std::string> activePersonalityPrompt() const;
  models::ZorbLanguageModel resolveSelectedModel() const;
  models::VoicePersonality selectedVoicePersonality() const;
  const models::ZorbLanguageModels& authedZorbLanguageModels() const { return authedModels_; }
  const models::ZorbLanguageModels& authlessZorbLanguageModels() const { return authlessModels_; }
  const std::vector<models::PersonalityPreset>& zorbPersonalityPresets() const { return presets_; }
  std::optional<std::string> lastCustomAvatarSystemPromptID(const std::string& companionID) const;

  // Companion selection, from the conversation store.
  std::string selectedCompanionIDOrNone() const;
  bool isCompanionSelected() const;
  bool hasSelectedCompanionID() const;

  // ---- Birth year and age ----------------------------------------------------
  // The cached profile's birth year when there is a cached profile (maybe
  // none), else the anonymous one.
  std::optional<int> knownBirthYear() const;
  // Whether someone born in `birthYear` is at least `minimumAge` this year;
  // a year out of range meets nothing.
  bool birthYearMeetsMinimumAge(std::int64_t minimumAge, std::int64_t birthYear) const;
  // The "minimum_age" of the "settings" config (13): a social-network user
  // meets it, anyone else by a known birth year only.
  bool meetsConfiguredMinimumAge() const;
  void adoptAnonymousBirthYearIfAllowed();
  // Stores the year (on the profile and the server, else as the anonymous
  // year).
  void setBirthYear(int year);
  // Waits for the next birth-year entry: `done(true)` when it meets
  // `minimumAge`, `done(false)` for anything else, also when the check
  // ended without an entry or a newer wait replaces this one. Exactly once.
  void awaitBirthYearEntry(std::int64_t minimumAge, std::function<void(bool verified)> done);
  // Ends the pending wait as not verified.
  void cancelBirthYearWait();

  // ---- Operations ------------------------------------------------------------
  void setLastCustomAvatarSystemPromptID(const std::optional<std::string>& promptID, const std::string& companionID);
  // Reloads the model lists and the flag-driven settings; on the main loop.
  void reloadRemoteConfiguration();
  void setModelToAutoIfNeeded();
  runtime::Task<void> fetchModels();
  runtime::Task<void> fetchSystemPrompt();
  // Asks the session for the user and publishes the profile on the main
  // loop; a failure is logged and the profile stays as it was.
  runtime::Task<void> fetchUserProfile();
  // Reads the server's copy of the three privacy settings into the stored
  // switches; a flag the server holds no value for keeps the stored one.
  // Nothing is written to the server: only the user's own change of a switch
  // does that (pushUserSettings), so a read never records a default as the
  // user's choice. A failure is logged and changes nothing.
  runtime::Task<void> fetchUserSettings();
  // Sends the three stored switches to the server.
  runtime::Task<void> pushUserSettings();
  // Stores the given flags; an absent one keeps the stored setting.
  void applyUserSettings(std::optional<bool> excludeFromTraining, std::optional<bool> allowPersonalization,
                         std::optional<bool> enableMemory);
  void resetOnLogout();
  // Adds to the stored satisfaction score; reaching the threshold the first
  // time (per sign-in) asks for a rating a second later.
  void addUserSatisfactionPoints(std::int64_t count);

  // The model list the app starts with when none was stored.
  static models::AvailableModels builtInAvailableModels(const models::ZorbLanguageModel& model);

 private:
  static runtime::Task<void> fetchModelsOf(std::weak_ptr<UserManager> weak);
  static runtime::Task<void> fetchSystemPromptOf(std::weak_ptr<UserManager> weak);
  static runtime::Task<void> fetchUserProfileOf(std::weak_ptr<UserManager> weak);

  explicit UserManager(UserManagerDependencies dependencies);
  void start();
  void checkMainLoop() const;
  void log(std::string_view line, telemetry::LogLevel level) const;
  bool gate(const std::string& name) const;
  foundation::Json config(const std::string& name) const;
  std::optional<models::VoiceModeConfig> voiceModeConfig() const;
  bool signedIn() const;
  // Copies the settings the chat layer reads into its fields.
  void refreshChatView();
  void checkSatisfaction();
  void showEnjoyPrompt();

  UserManagerDependencies deps_;
  UserSettings settings_;
  models::ZorbLanguageModels authedModels_;
  models::ZorbLanguageModels authlessModels_;
  std::vector<models::PersonalityPreset> presets_;
  std::vector<runtime::Cancellable> cancellables_;
  runtime::Cancellable birthYearWait_;
  std::function<void(bool)> birthYearWaitDone_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::chat
