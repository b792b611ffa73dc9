/*
 * Builds the companion configuration from feature flags and locally stored prompts, and derives
 * from it the characters to list and the suggestions to offer. The hub is reloadConfig, which runs
 * once in the constructor and again on the main loop when flags are updated. It replaces config,
 * configExtras and characters together and then folds the stored prompts into config. Saving or
 * deleting a custom prompt changes config in memory first and then writes the same list to user
 * defaults, where a later reload picks it up. The outfit switch stands apart: it works on the
 * current appearance controller and the isDressed flag.
 */
#include "app/companions/characters/avatar_view_model.h"

#include <iostream>
#include <utility>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/voice_settings.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace {
constexpr const char* kLingeriePrompt = "You are now wearing the black lace lingerie set with a matching silk robe.";
}  // namespace

AvatarViewModel::AvatarViewModel(Dependencies deps) : deps_(std::move(deps)) {
  if (deps_.featureFlagsUpdated) {
    // The callbacks hold only a weak reference to the liveness flag, so they do not prolong it. It
    // is tested twice, on arrival and again inside the queued block, because the model can be
    // destroyed between the two.
    std::weak_ptr<bool> alive = alive_;
    flagsSubscription_ = deps_.featureFlagsUpdated->sink([this, alive](const std::monostate&) {
      auto guard = alive.lock();
      if (!guard || !*guard || !deps_.loop) return;
      // Flag updates may arrive on any thread; the configuration is the main loop's.
      deps_.loop->async([this, alive] {
        if (auto g = alive.lock(); g && *g) reloadConfig();
      });
    });
  }
  // The first load happens inside the constructor, so config is filled, if the flags allow it,
  // before any update signal arrives. Because reloadConfig asserts the UI thread, the model has to
  // be constructed there too.
  reloadConfig();
}

// The flag is cleared before any member is destroyed, so a block that still manages to lock it
// during teardown reads false and stops.
AvatarViewModel::~AvatarViewModel() { *alive_ = false; }

void AvatarViewModel::print(std::string_view line) const {
  if (deps_.print) {
    deps_.print(line);
  } else {
    std::cerr << line << '\n';
  }
}

void AvatarViewModel::logError(std::string_view line) const {
  if (deps_.logError) {
    deps_.logError(line);
  } else {
    std::cerr << line << '\n';
  }
}

void AvatarViewModel::debug(std::string_view line) const {
  if (deps_.debug) deps_.debug(line);
}

void AvatarViewModel::sendEvent(const std::string& name, telemetry::AnalyticsProperties properties) const {
  if (deps_.analytics) deps_.analytics(name, properties);
}

std::string AvatarViewModel::selectedCompanionId() const {
  std::optional<std::string> id = deps_.selectedCompanionID ? deps_.selectedCompanionID() : std::nullopt;
  // A missing callback and an empty selection both come out as "none", which hiddenGoalSuggestions
  // tests for by name.
  return id.value_or("none");
}

// ---- Configuration ---------------------------------------------------------------

void AvatarViewModel::reloadConfig() {
  ZORB_ASSERT_UI_THREAD();
  if (!deps_.flags) {
    print("AvatarConfig can not be not loaded");
    return;
  }
  DiagnosticSinks sinks;
  sinks.print = [this](std::string_view line) { print(line); };
  sinks.log = [this](std::string_view line, foundation::LogLevel) { logError(line); };
  CompanionConfiguration previous{config, configExtras};
  CompanionConfiguration loaded = loadCompanionConfiguration(*deps_.flags, previous, sinks);
  // Nothing has been assigned yet at this point, so a load without a configuration leaves the
  // members as they were.
  if (!loaded.config) return;  // never loaded: the loader printed why
  config = std::move(loaded.config);
  configExtras = std::move(loaded.extras);
  // This copy is refreshed before the early return below, so the character list follows the new
  // configuration even when it has no prompts.
  characters = config->characters;

  // Stored custom prompts, merged by id: a stored entry replaces the
  // configured one of the same id, new ones are appended.
  if (!config->prompts) return;
  std::map<std::string, std::vector<CustomAvatarSystemPrompt>> stored = loadCustomSystemPrompts();
  // The configured characters drive the merge. A stored list whose avatar is not among them, or
  // has no configured prompt, is passed over here but stays in user defaults.
  for (const AvatarCharacter& character : characters) {
    auto entry = stored.find(character.id);
    if (entry == stored.end()) continue;
    const AvatarPrompt* found = config->prompt(character.id);
    if (!found) continue;
    AvatarPrompt prompt = *found;
    std::vector<CustomAvatarSystemPrompt> merged = prompt.customSystemPrompts.value_or(std::vector<CustomAvatarSystemPrompt>{});
    for (const CustomAvatarSystemPrompt& custom : entry->second) {
      // With configured ids [a, b] and stored ids [b, c], the result is [a, b, c]: b keeps its
      // position but takes the stored content, and c goes to the end.
      auto same = std::find_if(merged.begin(), merged.end(), [&](const auto& p) { return p.id == custom.id; });
      if (same != merged.end()) {
        *same = custom;
      } else {
        merged.push_back(custom);
      }
    }
    prompt.customSystemPrompts = std::move(merged);
    config->upsertPrompt(std::move(prompt));
  }
}

std::map<std::string, std::vector<CustomAvatarSystemPrompt>> AvatarViewModel::loadCustomSystemPrompts() const {
  std::map<std::string, std::vector<CustomAvatarSystemPrompt>> out;
  if (!deps_.defaults) return out;
  std::optional<foundation::DefaultsDictionary> dictionary = deps_.defaults->dictionary(kCustomPromptsKey);
  if (!dictionary) return out;
  for (const auto& [key, value] : *dictionary) {
    const std::string* text = value.get<std::string>();
    // A value that is not text, or text that does not decode, costs only its own avatar's list;
    // the loop goes on with the remaining keys.
    if (!text) {
      print("Failed to convert custom avatar system prompts string to data for key: " + key);
      continue;
    }
    Result<std::vector<CustomAvatarSystemPrompt>> list =
        foundation::JsonDecoder().decode<std::vector<CustomAvatarSystemPrompt>>(*text);
    if (!list) {
      print("Failed to decode custom avatar system prompt for key: " + key);
      continue;
    }
    out[key] = std::move(*list);
  }
  return out;
}

void AvatarViewModel::persistCustomSystemPrompts(const std::vector<CustomAvatarSystemPrompt>& prompts,
                                                 const std::string& avatarId) {
  ZORB_ASSERT_UI_THREAD();
  // Encoding comes before any access to user defaults, so a failure here leaves the stored list
  // untouched.
  Result<std::string> text = foundation::JsonEncoder().encode(prompts);
  if (!text) {
    print("Failed to encode custom avatar system prompts");
    return;
  }
  if (!deps_.defaults) return;
  // All avatars share one dictionary under this key, so it is read, changed in one entry and
  // written back whole. Writing only the new entry would drop the other avatars' lists.
  foundation::DefaultsDictionary dictionary =
      deps_.defaults->dictionary(kCustomPromptsKey).value_or(foundation::DefaultsDictionary{});
  dictionary[avatarId] = std::move(*text);
  deps_.defaults->set(kCustomPromptsKey, std::move(dictionary));
}

void AvatarViewModel::saveCustomSystemPrompt(const CustomAvatarSystemPrompt& custom, const std::string& avatarId) {
  ZORB_ASSERT_UI_THREAD();
  if (!config || !config->prompts) return;
  const AvatarPrompt* found = config->prompt(avatarId);
  if (!found) return;
  AvatarPrompt prompt = *found;
  std::vector<CustomAvatarSystemPrompt> list = prompt.customSystemPrompts.value_or(std::vector<CustomAvatarSystemPrompt>{});
  auto same = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.id == custom.id; });
  if (same != list.end()) {
    *same = custom;
  } else {
    list.push_back(custom);
  }
  prompt.customSystemPrompts = list;
  config->upsertPrompt(std::move(prompt));
  // The full list is stored, configured entries included, not just the edited one. On later
  // reloads those stored copies take precedence over configured entries with the same ids.
  persistCustomSystemPrompts(list, avatarId);
}

void AvatarViewModel::deleteCustomSystemPrompt(const std::string& promptId, const std::string& avatarId) {
  ZORB_ASSERT_UI_THREAD();
  if (!config || !config->prompts) return;
  const AvatarPrompt* found = config->prompt(avatarId);
  if (!found || !found->customSystemPrompts) return;
  AvatarPrompt prompt = *found;
  std::vector<CustomAvatarSystemPrompt> list = *prompt.customSystemPrompts;
  auto removed = std::erase_if(list, [&](const auto& p) { return p.id == promptId; });
  // An unknown id ends here, which spares config and user defaults a pointless write.
  if (removed == 0) return;
  prompt.customSystemPrompts = list;
  config->upsertPrompt(std::move(prompt));
  persistCustomSystemPrompts(list, avatarId);
}

std::vector<AvatarCharacter> AvatarViewModel::visibleCharacters() const {
  // 18+ characters are listed unless kids mode is on, the mature setting is
  // off or the known age is under 18. An unknown age lists them: starting
  // one asks for the birth year first and refuses anything under 18.
  bool allowAdult = false;
  // Without a user manager there are no settings to consult, so allowAdult stays false and the
  // filtered list is returned.
  if (chat::UserManager* users = deps_.userManager) {
    std::optional<int> birthYear = users->knownBirthYear();
    allowAdult = !users->get(chat::keys::enableKidsMode) && users->get(chat::keys::enableNSFWVoice) &&
                 (!birthYear || users->birthYearMeetsMinimumAge(18, *birthYear));
  }
  if (allowAdult) return characters;
  std::vector<AvatarCharacter> out;
  for (const AvatarCharacter& c : characters)
    if (!c.nsfw.value_or(false)) out.push_back(c);
  return out;
}

std::vector<AvatarFollowUpSuggestion> AvatarViewModel::hiddenGoalSuggestions() const {
  std::string selected = selectedCompanionId();
  if (!config || selected == "none" || !config->prompts) return {};
  const AvatarPrompt* prompt = config->prompt(selected);
  if (!prompt || !prompt->followupSuggestions) return {};
  std::vector<AvatarFollowUpSuggestion> out = *prompt->followupSuggestions;
  if (config->showHiddenGoals.value_or(false) && config->hiddenGoals) {
    std::int64_t experience = 0;
    if (deps_.userManager) {
      // Experience is kept under two keys: "mirel" reads the first and every other selected id
      // reads the second. Without a user manager it stays 0.
      experience = selected == "mirel" ? deps_.userManager->get(chat::keys::relationshipExp)
                                       : deps_.userManager->get(chat::keys::domricRelationshipExp);
    }
    for (const HiddenGoal& goal : *config->hiddenGoals) {
      if (goal.avatarId != selected) continue;
      // The threshold is inclusive: with expRequired 50, an experience of 49 yields the locked
      // label and prompt, and 50 yields the open ones.
      if (experience < goal.expRequired) {
        out.push_back({goal.lockedLabel, goal.lockedPrompt});
      } else {
        out.push_back({goal.label, goal.prompt});
      }
    }
  }
  return out;
}

runtime::Task<Result<void>> AvatarViewModel::setLingerie(bool wearing) {
  ZORB_ASSERT_UI_THREAD();
  // The local shared pointer keeps this controller alive across the awaits below, since a
  // character load may replace the member in the meantime.
  std::shared_ptr<AvatarAppearanceController> controller = appearanceController;
  if (!controller) co_return Result<void>();
  AvatarAppearance::Outfit outfit;
  outfit.id = kLingerieOutfitId;
  outfit.prompt = kLingeriePrompt;
  outfit.functionArgument = "lingerie";
  // Only a real change reaches the controller. Asking for the state already recorded in isDressed
  // matches neither branch and returns success.
  if (wearing && isDressed) {
    AvatarAppearanceController::Failure failure = co_await controller->stageOutfit(outfit, true);
    if (failure) co_return Error("AvatarAppearance", "the outfit could not be put on");
    isDressed = false;
  } else if (!wearing && !isDressed) {
    AvatarAppearanceController::Failure failure = co_await controller->unstageOutfit(outfit, true);
    if (failure) co_return Error("AvatarAppearance", "the outfit could not be taken off");
    isDressed = true;
  }
  co_return Result<void>();
}

}  // namespace zorb::companions
