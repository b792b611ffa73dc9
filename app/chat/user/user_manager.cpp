/*
 * Keeps the user's settings, profile, birth year and model choice, and copies part of them into
 * the manager's own members for the chat view. Stored settings, feature flags and the live profile
 * are the sources; refreshChatView reads them again, so a method that changes several sources
 * calls it last. create() builds the manager and then runs start(), which subscribes to flag and
 * profile updates. Fetches write what the server answers into the same settings or send it through
 * the profile. Deferred callbacks hold the manager weakly and check that it is still there before
 * they use it.
 */
#include "app/chat/user/user_manager.h"

#include <algorithm>
#include <limits>
#include <set>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/appearance_settings.h"
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/imagegen_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/privacy_settings.h"
#include "app/chat/user/voice_settings.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_text.h"
#include "platform/runtime/check.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

namespace {

using telemetry::LogLevel;

constexpr const char* kBuiltInModelID = "zorb_3_1";

// An unreadable config value gives a list that holds just the fallback, so resolveSelectedModel
// still has a model to find.
models::ZorbLanguageModels modelsFromConfig(const foundation::Json& value, const models::ZorbLanguageModel& fallback,
                                            const models::ModelLogger& log) {
  if (auto list = models::ZorbLanguageModels::fromDynamicConfig(value, log)) return std::move(*list);
  return models::ZorbLanguageModels{{fallback}};
}

const models::VoicePersonality& builtInPersonality() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const models::VoicePersonality personality = [] {
    models::VoicePersonality p;
    p.title = "Default";
    p.prompt =
        "You have a female voice and go by Nolu. Reminder: You only know english, do not try to speak other "
        "languages.";
    return p;
  }();
  return personality;
}

}  // namespace

// start() can't be part of the constructor: weak_from_this() gives an empty pointer until a
// shared_ptr owns the object, and the callbacks would then find no manager.
std::shared_ptr<UserManager> UserManager::create(UserManagerDependencies dependencies) {
  std::shared_ptr<UserManager> manager(new UserManager(std::move(dependencies)));
  manager->start();
  return manager;
}

UserManager::UserManager(UserManagerDependencies dependencies)
    : deps_(std::move(dependencies)),
      settings_(*deps_.store, [this](const SettingProblem& problem) {
        // The line names the key and the kind of problem, and the read goes on with the key's
        // default.
        log("Stored setting \"" + problem.key + "\" holds " + problem.what + "; reading its default",
            LogLevel::warning);
      }) {
  const auto modelLog = [this](int, std::string_view line) { log(line, LogLevel::error); };
  // Both model lists must be filled before refreshChatView at the end, because
  // resolveSelectedModel searches them.
  authedModels_ = modelsFromConfig(config("authed_zorb_models"), models::ZorbLanguageModel::signedInDefault(), modelLog);
  authlessModels_ =
      modelsFromConfig(config("authless_zorb_models"), models::ZorbLanguageModel::anonymousDefault(), modelLog);
  presets_ = models::PersonalityPreset::fromConfigValue(config("personality_presets"));
  const std::string stored = settings_.get(keys::availableModels);
  // get() returns the key's default when nothing is stored, so contains() tells a missing list
  // from a stored one. Missing and unparsable text both lead to the built-in list below.
  std::optional<models::AvailableModels> available =
      settings_.contains(keys::availableModels.key) ? models::AvailableModels::fromRawValue(stored) : std::nullopt;
  availableModels.send(available ? std::move(*available)
                                 : builtInAvailableModels(models::ZorbLanguageModel::signedInDefault()));
  refreshChatView();
}

// The callback is taken out of its member before it is called, so it can't be called a second
// time.
UserManager::~UserManager() {
  *alive_ = false;
  // A caller still waiting for a birth year is released.
  if (auto done = std::exchange(birthYearWaitDone_, nullptr)) done(false);
}

void UserManager::start() {
  // The subscriptions and functions set up here belong to the manager. They capture this weak
  // pointer because a shared one would form a cycle and the manager would never be destroyed.
  std::weak_ptr<UserManager> weak = weak_from_this();
  runtime::MainLoop* loop = deps_.loop;
  // Flag updates may come from any thread; settings are written on the main
  // loop only, so the reload hops there.
  cancellables_.push_back(deps_.featureFlagsUpdated.sink([weak, loop](const std::monostate&) {
    auto reload = [weak] {
      if (auto self = weak.lock()) self->reloadRemoteConfiguration();
    };
    if (!loop || loop->isCurrent()) {
      reload();
    } else {
      loop->async(reload);
    }
  }));
  // The first value is the one present at subscription. Storing it would replace the cached
  // profile with an empty one at launch, before a fetch has answered. Later values are stored,
  // including the empty one sent at logout, which clears the cache.
  cancellables_.push_back(userProfile.dropFirst().sink([weak](const std::optional<models::UserProfile>& profile) {
    if (auto self = weak.lock()) self->set(keys::cachedUserProfile, profile);
  }));
  // All three conditions must hold. The flag is written before the request goes out, so a later
  // start doesn't ask again, however the request ends.
  if (!get(keys::vanePersonalizationCalled) && get(keys::assetBundleVersionLoaded) == "f1cfb4d30" &&
      gate("avatars_vane_profile_summary")) {
    set(keys::vanePersonalizationCalled, true);
    if (auto backend = deps_.backend ? deps_.backend() : nullptr; backend && loop) {
      // The backend is passed as a parameter, not captured: parameters are copied into the
      // coroutine's frame, while captures would die with the temporary lambda as soon as the task
      // is suspended.
      runtime::spawnDetached(*loop, [](std::shared_ptr<backend::ZorbBackendProtocol> b) -> runtime::Task<void> {
        (void)co_await b->companions().createVanePersonalisation();
      }(backend));
    }
  }
  // The age check's rules: an unknown birth year never meets an age.
  adoptAnonymousBirthYear = [weak] {
    if (auto self = weak.lock()) self->adoptAnonymousBirthYearIfAllowed();
  };
  // A manager that is gone or a year that is unknown both answer false.
  meetsMinimumAge = [weak](std::int64_t minimumAge) {
    auto self = weak.lock();
    auto year = self ? self->knownBirthYear() : std::nullopt;
    return year && self->birthYearMeetsMinimumAge(minimumAge, *year);
  };
  satisfactionScoreKeeper = [weak](std::int64_t points) {
    if (auto self = weak.lock()) self->addUserSatisfactionPoints(points);
  };
  voiceModeEntryEnabled = [weak] {
    auto self = weak.lock();
    if (!self) return false;
    auto config = self->voiceModeConfig();
    // The force flag in the config wins over the user's own switch. Without it, the user's switch
    // and the config's enable flag must both be on, and a missing config means no.
    if (config && config->forceEnableVoiceMode.value_or(false)) return true;
    return self->get(keys::enableVoice) && config && config->enableVoiceMode.value_or(false);
  };
}

// A manager made without a loop passes this check on whatever thread it runs.
void UserManager::checkMainLoop() const { ZORB_DCHECK(!deps_.loop || deps_.loop->isCurrent()); }

void UserManager::log(std::string_view line, LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

// Without a flag client each gate reads as closed.
bool UserManager::gate(const std::string& name) const { return deps_.flags && deps_.flags->checkGate(name); }

foundation::Json UserManager::config(const std::string& name) const {
  // An empty object lets callers search for their key as usual, miss it and keep their default.
  if (!deps_.flags) return foundation::Json::object();
  const nlohmann::json& value = deps_.flags->getDynamicConfig(name).value;
  return foundation::orderedJson(value);
}

std::optional<models::VoiceModeConfig> UserManager::voiceModeConfig() const {
  return models::VoiceModeConfig::fromDynamicConfig(config("voice_mode_config"), [](int, std::string_view) {});
}

// Credentials alone are not enough: they must also be authenticated. Without a credentials source
// the user counts as signed out.
bool UserManager::signedIn() const {
  auto credentials = deps_.credentials ? deps_.credentials() : std::nullopt;
  return credentials && credentials->isAuthed();
}

void UserManager::refreshChatView() {
  openAppInVoiceMode = get(keys::openAppInVoiceMode);
  enableNSFWVoice = get(keys::enableNSFWVoice);
  enableKidsMode = get(keys::enableKidsMode);
  hapticFeedbackGeneral = get(keys::hapticFeedbackGeneral);
  enableDictation = get(keys::enableDictation);
  userSatisfactionPoints = get(keys::userSatisfactionPoints);
  cachedProfile = get(keys::cachedUserProfile);
  // Resolved again at each refresh, since the answer depends on sign-in state, gates, model lists
  // and the stored choice together.
  selectedModel = resolveSelectedModel();
  birthYear = knownBirthYear();
}

// A cached profile decides alone: if it has no birth year the result is empty, even when an
// anonymous year is stored. The anonymous year counts just while there is no cached profile.
std::optional<int> UserManager::knownBirthYear() const {
  std::optional<std::int64_t> year;
  if (auto cached = get(keys::cachedUserProfile)) {
    year = cached->birthYear;
  } else {
    year = get(keys::anonUserBirthYear);
  }
  // The stored number has 64 bits and the result is an int. A value outside int's range counts as
  // unknown instead of being cut down to some other year.
  if (!year || *year < std::numeric_limits<int>::min() || *year > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(*year);
}

// Compares calendar years and ignores month and day. In 2025, a birth year of 2012 gives 13 and
// meets a minimum of 13; 2013 gives 12 and does not.
bool UserManager::birthYearMeetsMinimumAge(std::int64_t minimumAge, std::int64_t birthYear) const {
  // The loop's clock is preferred, so the age follows the same time as the rest of the loop's
  // work.
  const auto now = deps_.loop ? deps_.loop->clock().wallNow() : std::chrono::system_clock::now();
  const std::int64_t year =
      static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(now)).year());
  std::int64_t age = 0;
  // A stored year near the 64-bit limit could overflow the subtraction, which is undefined for
  // signed numbers; such a year fails the check.
  if (__builtin_sub_overflow(year, birthYear, &age)) return false;
  return age >= minimumAge;
}

// With no cached profile the anonymous year decides. With one, a vaneUsername passes without
// looking at the year, and otherwise the profile must hold a year that is old enough.
bool UserManager::meetsConfiguredMinimumAge() const {
  std::int64_t minimum = 13;
  const foundation::Json settingsConfig = config("settings");
  // Anything but a whole number in the config is ignored and 13 stays in force.
  if (auto it = settingsConfig.find("minimum_age"); it != settingsConfig.end() && it->is_number_integer()) {
    minimum = it->get<std::int64_t>();
  }
  auto cached = get(keys::cachedUserProfile);
  if (!cached) {
    auto anon = get(keys::anonUserBirthYear);
    return anon && birthYearMeetsMinimumAge(minimum, *anon);
  }
  if (cached->vaneUsername) return true;
  return cached->birthYear && birthYearMeetsMinimumAge(minimum, *cached->birthYear);
}

void UserManager::adoptAnonymousBirthYearIfAllowed() {
  auto anon = get(keys::anonUserBirthYear);
  auto cached = get(keys::cachedUserProfile);
  // Goes on when there is an anonymous year and a cached profile that has neither a year of its
  // own nor a vaneUsername, so a year the profile already holds is not replaced.
  if (!anon || !cached || cached->birthYear || cached->vaneUsername) return;
  std::int64_t minimum = 13;
  const foundation::Json settingsConfig = config("settings");
  if (auto it = settingsConfig.find("minimum_age"); it != settingsConfig.end() && it->is_number_integer()) {
    minimum = it->get<std::int64_t>();
  }
  if (birthYearMeetsMinimumAge(minimum, *anon)) setBirthYear(static_cast<int>(*anon));
}

// Without a live profile the year is kept under the anonymous key and nothing is sent to the
// server. With one, the profile is updated locally first and the server is told afterwards; a
// failed request is logged and the local year stays.
void UserManager::setBirthYear(int year) {
  checkMainLoop();
  auto live = userProfile.value();
  if (!live) {
    set(keys::anonUserBirthYear, std::optional<std::int64_t>(year));
    return;
  }
  live->birthYear = year;
  // Must come before the refresh: the subscription made in start() writes the cached profile, and
  // knownBirthYear reads the year from there.
  userProfile.send(*live);
  refreshChatView();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend || !deps_.loop) return;
  std::weak_ptr<UserManager> weak = weak_from_this();
  // The manager, backend and year are parameters so that the coroutine's frame owns them after
  // this call has returned.
  runtime::spawnDetached(*deps_.loop, [](std::weak_ptr<UserManager> weak, std::shared_ptr<backend::ZorbBackendProtocol> b,
                                         int year) -> runtime::Task<void> {
    auto sent = co_await b->account().setBirthDate(year);
    if (auto self = weak.lock(); self && !sent) {
      self->log("Could not set brith year: " + backend::readableDescription(sent.error()), LogLevel::error);
    }
  }(weak, backend, year));
}

// Drops the subscription first, then reports false. The member is emptied before the call, so the
// callback may start a new wait without having it cleared afterwards.
void UserManager::cancelBirthYearWait() {
  birthYearWait_ = runtime::Cancellable();
  if (auto done = std::exchange(birthYearWaitDone_, nullptr)) done(false);
}

void UserManager::awaitBirthYearEntry(std::int64_t minimumAge, std::function<void(bool)> done) {
  // A newer wait replaces the older one, which ends as not verified.
  cancelBirthYearWait();
  birthYearWaitDone_ = std::move(done);
  std::weak_ptr<UserManager> weak = weak_from_this();
  // Takes one entry and then ends. An empty entry, or a year that is too recent for the minimum
  // age, reports false.
  birthYearWait_ = didSetBirthYear.first().sink([weak, minimumAge](const std::optional<int>& year) {
    auto self = weak.lock();
    if (!self) return;
    auto finish = std::exchange(self->birthYearWaitDone_, nullptr);
    const bool verified = year && self->birthYearMeetsMinimumAge(minimumAge, *year);
    if (finish) finish(verified);
  });
}

// The live profile comes first, then the cached one, then an empty one, so callers get a profile
// in each case.
models::UserProfile UserManager::profile() const {
  if (auto live = userProfile.value()) return *live;
  if (auto cached = get(keys::cachedUserProfile)) return *cached;
  return models::UserProfile{};
}

std::string UserManager::selectedCompanionIDOrNone() const {
  auto id = deps_.selectedCompanionID ? deps_.selectedCompanionID() : std::nullopt;
  return id.value_or("none");
}

bool UserManager::isCompanionSelected() const { return selectedCompanionIDOrNone() != "none"; }

// Differs from isCompanionSelected when the source returns the text "none": that counts as an id
// here and as no companion there.
bool UserManager::hasSelectedCompanionID() const {
  return deps_.selectedCompanionID && deps_.selectedCompanionID().has_value();
}

// Whatever is not "mirel", including no companion at all, reads the domric score.
std::int64_t UserManager::currentRelationshipExp() const {
  return selectedCompanionIDOrNone() == "mirel" ? get(keys::relationshipExp) : get(keys::domricRelationshipExp);
}

bool UserManager::canStartVoiceMode(bool busy, const std::optional<session::Credentials>& credentials,
                                    std::uint8_t inputMode) const {
  // These conditions come before the config, so even the force flag can't start voice mode while
  // busy, signed out or in another input mode.
  if (busy || !credentials || !credentials->isAuthed() || inputMode != 0) return false;
  auto config = voiceModeConfig();
  if (config && config->forceEnableVoiceMode.value_or(false)) return true;
  return get(keys::enableVoice) && config && config->enableVoiceMode.value_or(false);
}

std::optional<std::string> UserManager::activePersonalityPrompt() const {
  auto id = get(keys::customPersonalityID);
  if (!id) return std::nullopt;
  // "custom" is a reserved id that selects the user's own text and is tested before the presets.
  // An id that matches no preset gives no prompt.
  if (*id == "custom") return get(keys::customPersonalityPrompt);
  for (const auto& preset : presets_) {
    if (preset.personalityId == *id) return preset.prompt;
  }
  return std::nullopt;
}

// With the gate closed, the order is the stored choice, the first model marked as default, then
// the built-in one, all from the list for the current sign-in state. With it open, the backend's
// list is used and its named default takes the place of the mark.
models::ZorbLanguageModel UserManager::resolveSelectedModel() const {
  const bool authed = signedIn();
  const models::ZorbLanguageModel& builtIn =
      authed ? models::ZorbLanguageModel::signedInDefault() : models::ZorbLanguageModel::anonymousDefault();
  const auto stored = get(keys::selectedModelID);
  if (!gate("ios_use_backend_models")) {
    const auto& list = authed ? authedModels_.models : authlessModels_.models;
    if (stored) {
      for (const auto& model : list) {
        if (model.id == *stored) return model;
      }
    }
    for (const auto& model : list) {
      if (model.isDefault) return model;
    }
    return builtIn;
  }
  const models::AvailableModels available = availableModels.value();
  const auto& list = available.models;
  // The backend names one default: the anonymous one doubles as the
  // signed-in default.
  std::string wanted = available.defaultModel.anon;
  // The stored choice counts just when the list still has it. With models a and b, default a and
  // stored c, the result is a; with b stored it is b.
  if (stored && std::any_of(list.begin(), list.end(), [&](const auto& m) { return m.id == *stored; })) wanted = *stored;
  for (const auto& model : list) {
    if (model.id == wanted) return model;
  }
  // Reached when the backend's default is not in its own list, for example because hide_models
  // removed it.
  log("Failed to find model with ID: " + wanted, LogLevel::error);
  return builtIn;
}

models::VoicePersonality UserManager::selectedVoicePersonality() const {
  auto config = voiceModeConfig();
  // The config's personalities go in before the user's own, so if two share an id the config's one
  // is found first.
  std::vector<models::VoicePersonality> all = config ? config->personalities : std::vector<models::VoicePersonality>{};
  for (auto& custom : get(keys::customVoicePersonalities)) all.push_back(std::move(custom));
  const auto wanted = get(keys::voicePersonalityID);
  for (const auto& personality : all) {
    if (personality.id == wanted) return personality;
  }
  // The stored id matched nothing. The config's first entry is taken, and the built-in one if the
  // config is missing or has none.
  if (config && !config->personalities.empty()) return config->personalities.front();
  return builtInPersonality();
}

// A missing dictionary, a companion without an entry and an entry that is not text all give an
// empty result.
std::optional<std::string> UserManager::lastCustomAvatarSystemPromptID(const std::string& companionID) const {
  auto dictionary = deps_.store->dictionary(keys::kLastSelectedCustomAvatarSystemPromptId);
  if (!dictionary) return std::nullopt;
  auto it = dictionary->find(companionID);
  if (it == dictionary->end()) return std::nullopt;
  return it->second.get<std::string>() ? std::optional<std::string>(*it->second.get<std::string>()) : std::nullopt;
}

void UserManager::setLastCustomAvatarSystemPromptID(const std::optional<std::string>& promptID,
                                                    const std::string& companionID) {
  checkMainLoop();
  // The whole dictionary is read, changed and written back, so the other companions' entries
  // survive. Two such updates must not overlap, which the main-loop check guards.
  foundation::DefaultsDictionary dictionary =
      deps_.store->dictionary(keys::kLastSelectedCustomAvatarSystemPromptId).value_or(foundation::DefaultsDictionary{});
  if (promptID) {
    dictionary[companionID] = *promptID;
  } else {
    dictionary.erase(companionID);
  }
  deps_.store->set(keys::kLastSelectedCustomAvatarSystemPromptId, std::move(dictionary));
}

void UserManager::reloadRemoteConfiguration() {
  checkMainLoop();
  const auto modelLog = [this](int, std::string_view line) { log(line, LogLevel::error); };
  authedModels_ = modelsFromConfig(config("authed_zorb_models"), models::ZorbLanguageModel::signedInDefault(), modelLog);
  authlessModels_ =
      modelsFromConfig(config("authless_zorb_models"), models::ZorbLanguageModel::anonymousDefault(), modelLog);
  // Runs once a live profile exists and then sets the mark, whether or not the gate was open.
  // Later reloads therefore leave the user's own choices alone.
  if (!get(keys::hasSetPersonalizationToggle) && userProfile.value()) {
    if (gate("eu_default_off")) {
      settings_.set(keys::enableVanePersonalization, false);
      settings_.set(keys::enableImproveModel, false);
    }
    settings_.set(keys::hasSetPersonalizationToggle, true);
  }
  // The switch is turned off in the settings themselves, so it stays off if the gate opens again
  // later.
  if (get(keys::enableAdvancedListening) && !gate("ios_advanced_listening")) {
    settings_.set(keys::enableAdvancedListening, false);
  }
  refreshChatView();
}

// Moves the user to the automatic model one time. If the list has none, the mark stays unset and
// the next fetch tries again; after that, a model the user picks is not overridden. Logout clears
// the mark.
void UserManager::setModelToAutoIfNeeded() {
  checkMainLoop();
  if (get(keys::hasSetModelToAuto)) return;
  for (const auto& model : availableModels.value().models) {
    if (model.modelMode == models::ZorbLanguageModelMode::auto_) {
      settings_.set(keys::hasSetModelToAuto, true);
      settings_.set(keys::selectedModelID, model.id);
      refreshChatView();
      return;
    }
  }
}

// The fetches below are started detached, to run on a later turn: each takes
// its manager weakly when called and checks it is still there before its
// first step, so a manager gone meanwhile (its app torn down) is never
// reached; nothing of it is held across the call.
runtime::Task<void> UserManager::fetchModels() { return fetchModelsOf(weak_from_this()); }

runtime::Task<void> UserManager::fetchModelsOf(std::weak_ptr<UserManager> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto self = weak.lock(); self && self->deps_.backend) backend = self->deps_.backend();
  if (!backend) co_return;
  auto outcome = co_await backend->assistant().getModels();
  // The manager is locked again after the wait, since it may have been destroyed while the request
  // ran.
  auto self = weak.lock();
  if (!self) co_return;
  if (!outcome) {
    self->log("Failed to get models", LogLevel::error);
    co_return;
  }
  const models::AvailableModels& response = *outcome;
  std::vector<std::string> hidden;
  const foundation::Json hide = self->config("hide_models");
  if (auto it = hide.find("hideModels"); it != hide.end() && it->is_array()) {
    for (const auto& id : *it) {
      if (id.is_string()) hidden.push_back(id.get<std::string>());
    }
  }
  // Drops hidden ids and repeated ones and keeps the order. With b hidden, the list a, b, a, c
  // becomes a, c. Each call starts with an empty set, so a model that is in both lists stays in
  // both.
  auto keep = [&hidden](const std::vector<models::ZorbLanguageModel>& listed) {
    std::vector<models::ZorbLanguageModel> kept;
    std::set<std::string> seen;
    for (const models::ZorbLanguageModel& model : listed) {
      if (std::find(hidden.begin(), hidden.end(), model.id) != hidden.end()) continue;
      if (!seen.insert(model.id).second) continue;
      kept.push_back(model);
    }
    return kept;
  };
  models::AvailableModels available;
  available.defaultModel.anon = response.defaultModel.anon;
  available.models = keep(response.models);
  available.unavailableModels = keep(response.unavailableModels);
  // The constructor reads this text at the next launch, so the list is there before a fetch has
  // finished.
  self->settings_.set(keys::availableModels, available.rawValue());
  self->availableModels.send(available);
  // Needs the new list to have been sent, because it looks for the automatic model in
  // availableModels.
  self->setModelToAutoIfNeeded();
  self->refreshChatView();
}

runtime::Task<void> UserManager::fetchSystemPrompt() { return fetchSystemPromptOf(weak_from_this()); }

runtime::Task<void> UserManager::fetchSystemPromptOf(std::weak_ptr<UserManager> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto self = weak.lock(); self && self->deps_.backend) backend = self->deps_.backend();
  if (!backend) co_return;
  models::PersonalityPreset preset = co_await backend->assistant().listSystemPrompts();
  // An empty answer leaves the stored prompt as it was.
  if (auto self = weak.lock(); self && !preset.prompt.empty()) self->set(keys::customPersonalityPrompt, preset.prompt);
}

runtime::Task<void> UserManager::fetchUserProfile() { return fetchUserProfileOf(weak_from_this()); }

runtime::Task<void> UserManager::fetchUserProfileOf(std::weak_ptr<UserManager> weak) {
  // A copy of the request's maker: the request refers to it while it runs.
  decltype(deps_.getUser) getUser;
  runtime::MainLoop* loop = nullptr;
  if (auto self = weak.lock()) {
    getUser = self->deps_.getUser;
    loop = self->deps_.loop;
  }
  if (!getUser) co_return;
  auto request = getUser();
  auto fetched = co_await std::move(request);
  auto self = weak.lock();
  if (!self) co_return;
  if (!fetched) {
    self->log("Could not fetch user profile: " + session::describe(fetched.error()), LogLevel::info);
    co_return;
  }
  // May run on a later turn of the loop, so it carries its own copy of the profile and a weak
  // pointer.
  auto publish = [weak, profile = *fetched] {
    if (auto s = weak.lock()) s->userProfile.send(profile);
  };
  if (!loop || loop->isCurrent()) {
    publish();
  } else {
    loop->async(publish);
  }
}

runtime::Task<void> UserManager::fetchUserSettings() {
  std::weak_ptr<UserManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  auto fetched = co_await backend->settings().getUserSettings();
  auto self = weak.lock();
  if (!self) co_return;
  if (!fetched) {
    self->log("Could not fetch user settings: " + backend::readableDescription(fetched.error()), LogLevel::info);
    co_return;
  }
  // Fields the server left out arrive empty and leave their settings unchanged.
  self->applyUserSettings(fetched->excludeFromTraining, fetched->allowVanePersonalization, fetched->enableMemory);
}

runtime::Task<void> UserManager::pushUserSettings() {
  std::weak_ptr<UserManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  // The server's field says exclude while the setting says allow, so it is negated here and
  // negated back in applyUserSettings: enableImproveModel true is sent as false.
  auto sent = co_await backend->settings().setUserSettings(!get(keys::enableImproveModel),
                                                get(keys::enableVanePersonalization), get(keys::enableMemory));
  if (auto self = weak.lock(); self && !sent) self->log("Could not set user settings", LogLevel::info);
}

void UserManager::applyUserSettings(std::optional<bool> excludeFromTraining, std::optional<bool> allowPersonalization,
                                    std::optional<bool> enableMemory) {
  if (excludeFromTraining) set(keys::enableImproveModel, !*excludeFromTraining);
  if (allowPersonalization) set(keys::enableVanePersonalization, *allowPersonalization);
  if (enableMemory) set(keys::enableMemory, *enableMemory);
}

void UserManager::resetOnLogout() {
  checkMainLoop();
  settings_.set(keys::friendsConversations, {});
  // The subscription from start() also clears the cached profile, so knownBirthYear falls back to
  // the anonymous year.
  userProfile.send(std::nullopt);
  settings_.set(keys::userSatisfactionPoints, 0);
  settings_.set(keys::userSatisfactionShown, false);
  settings_.set(keys::hasShownTextSpeakFirst, false);
  settings_.set(keys::hasCreatedAVideo, false);
  settings_.set(keys::selectedModelID, std::nullopt);
  // Cleared with the chosen model, so that the next user's first model fetch can pick the
  // automatic one again.
  settings_.set(keys::hasSetModelToAuto, false);
  if (deps_.resetIdentity) deps_.resetIdentity();
  settings_.set(keys::lumoraWaitlisted, false);
  settings_.set(keys::hasTappedOnLumoraTab, false);
  availableModels.send(builtInAvailableModels(models::ZorbLanguageModel::anonymousDefault()));
  // Comes last so that the chat view sees the cleared values and the model chosen from them.
  refreshChatView();
}

void UserManager::addUserSatisfactionPoints(std::int64_t count) {
  checkMainLoop();
  const std::int64_t score = get(keys::userSatisfactionPoints);
  std::int64_t total = score;
  // Checked before anything is written, so a sum that would overflow leaves the score untouched.
  if (__builtin_add_overflow(score, count, &total)) {
    log("Not adding user satisfaction points beyond the score's range", LogLevel::warning);
    return;
  }
  log("Incrementing user satisfaction by " + std::to_string(count) + ", total now: " + std::to_string(total),
      LogLevel::success);
  // Zero or negative counts are written in one step and start no check for the prompt.
  if (count <= 0) {
    set(keys::userSatisfactionPoints, total);
    return;
  }
  std::weak_ptr<UserManager> weak = weak_from_this();
  // With a score of 8 and a count of 2, the loop writes 9 and 10 and posts two checks. Both run
  // after this method and see 10: at a threshold of 10 the first sets the shown mark and the
  // second stops there.
  for (std::int64_t i = 0; i < count; ++i) {
    set(keys::userSatisfactionPoints, get(keys::userSatisfactionPoints) + 1);
    // Each check reads the score when it runs.
    if (deps_.loop) {
      deps_.loop->async([weak] {
        if (auto self = weak.lock()) self->checkSatisfaction();
      });
    }
  }
}

void UserManager::checkSatisfaction() {
  std::int64_t threshold = 10;
  const foundation::Json general = config("general");
  if (auto it = general.find("user_satisfaction_points_to_show_rate"); it != general.end() && it->is_number_integer()) {
    threshold = it->get<std::int64_t>();
  }
  // The score must equal the threshold exactly. The mark is set before the delay, so another check
  // within that second doesn't schedule a second prompt.
  if (get(keys::userSatisfactionPoints) != threshold || get(keys::userSatisfactionShown)) return;
  set(keys::userSatisfactionShown, true);
  std::weak_ptr<UserManager> weak = weak_from_this();
  // The loop is used without a test because addUserSatisfactionPoints posts this check just when
  // there is one.
  deps_.loop->asyncAfter(std::chrono::seconds(1), [weak] {
    if (auto self = weak.lock()) self->showEnjoyPrompt();
  });
}

void UserManager::showEnjoyPrompt() {
  if (!deps_.presentEnjoyPrompt) return;
  std::weak_ptr<UserManager> weak = weak_from_this();
  // Copied so the callbacks can record events by themselves; the form's callback below needs no
  // manager at all.
  auto event = deps_.event;
  deps_.presentEnjoyPrompt(
      [weak, event] {
        auto self = weak.lock();
        if (!self) return;
        if (event) event("feedback_enjoy_yes", foundation::Json::object(), false);
        if (self->deps_.requestReview && self->deps_.loop) {
          // The request is posted to a later turn of the loop, so the prompt's callback returns
          // first.
          self->deps_.loop->async([weak] {
            if (auto again = weak.lock(); again && again->deps_.requestReview) again->deps_.requestReview();
          });
        }
      },
      [weak, event] {
        auto self = weak.lock();
        if (!self) return;
        if (event) event("feedback_enjoy_no", foundation::Json::object(), false);
        if (!self->deps_.presentFeedbackForm) return;
        self->deps_.presentFeedbackForm([event](std::string text) {
          // What the user wrote goes to product analytics only.
          if (event) event("user_satisfaction_feedback", foundation::Json{{"feedback", text}}, true);
        });
      });
}

// A list of one model for when no stored or fetched list applies. If the model's id differs from
// the named default, resolveSelectedModel still ends at its built-in model, after logging an
// error.
models::AvailableModels UserManager::builtInAvailableModels(const models::ZorbLanguageModel& model) {
  models::AvailableModels available;
  available.defaultModel.anon = kBuiltInModelID;
  available.models = {model};
  return available;
}

}  // namespace zorb::chat
