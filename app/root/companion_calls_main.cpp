#include "app/root/companion_calls_state.h"

#include <utility>

#include "app/companions/animation/rendering_engine_manager.h"
#include "app/companions/characters/companion_call.h"
#include "app/ui/odr_manager.h"
#include "platform/foundation/json_encoder.h"
#include "app/root/companion_call_support.h"

namespace zorb::root {

namespace fs = std::filesystem;

namespace {

shell::CompanionCharacter companionCharacter(const companions::AvatarCharacter& c) {
  shell::CompanionCharacter out{c.id, c.name, c.voiceId, c.nsfw, {}};
  if (auto json = foundation::JsonEncoder().encodeToJson(c)) out.recordJSON = json->dump();
  return out;
}

}  // namespace

companions::AvatarViewModel* AppMainCompanions::model() const {
  return state_.call ? &state_.call->avatarViewModel() : nullptr;
}

bool AppMainCompanions::hasConfiguration() const { return model() && model()->config.has_value(); }

std::vector<shell::CompanionCharacter> AppMainCompanions::characters() const {
  std::vector<shell::CompanionCharacter> out;
  if (auto* m = model()) {
    for (const auto& c : m->characters) out.push_back(companionCharacter(c));
  }
  return out;
}

std::vector<shell::CompanionCharacter> AppMainCompanions::visibleCharacters() const {
  std::vector<shell::CompanionCharacter> out;
  if (auto* m = model()) {
    for (const auto& c : m->visibleCharacters()) out.push_back(companionCharacter(c));
  }
  return out;
}

std::optional<std::string> AppMainCompanions::systemPrompt(const std::string& companionID) const {
  auto* m = model();
  if (!m || !m->config || !m->config->prompts) return std::nullopt;
  for (const auto& prompt : *m->config->prompts) {
    if (prompt.avatarId == companionID) return prompt.systemPrompt;
  }
  return std::nullopt;
}

bool AppMainCompanions::allRequiredResourcesLoaded() const { return model() && model()->allRequiredResourcesLoaded; }

bool AppMainCompanions::resourcesOnDevice() const { return state_.odr && state_.odr->cachedResourceURLs().has_value(); }

void AppMainCompanions::ensureRequiredResourcesLoaded(std::function<void()> then) {
  auto* m = model();
  if (!m) return;
  // The shipped resource set stands in for the store's download.
  if (!fs::exists(state_.root / "store" / "Models")) {
    if (Result<void> staged = stageCompanionResources(
            state_.parts.paths.orBuilt().resources, state_.root / "store");
        !staged) {
      state_.log(staged.error().describe(), telemetry::LogLevel::error);
    }
  }
  if (!m->config) m->reloadConfig();
  m->ensureRequiredResourcesLoaded(std::move(then));
}

void AppMainCompanions::loadCompanionResources(const std::string& version) {
  auto* m = model();
  if (!m || !state_.parts.loop) return;
  std::erase_if(state_.tasks, [](const auto& t) { return t.isDone(); });
  state_.tasks.push_back(runtime::spawn(*state_.parts.loop, m->loadRequiredResources(version, nullptr)));
}

void AppMainCompanions::unloadCharacter() {
  auto* m = model();
  if (!m) return;
  if (state_.engine) state_.engine->unloadCharacter();
  m->isDressed = true;
  m->isSelfieModeActive = false;
  m->isGunsModeActive = false;
  m->appearanceController.reset();
}

void AppMainCompanions::stopCharacterController() {
  if (state_.call) state_.call->characterController().stop();
}

void AppMainCompanions::loadSelectedCharacter() {
  auto* m = model();
  if (!m || !state_.parts.loop) return;
  std::erase_if(state_.tasks, [](const auto& t) { return t.isDone(); });
  state_.tasks.push_back(runtime::spawn(*state_.parts.loop, m->loadSelectedCharacter()));
}

void AppMainCompanions::startAnimationConversation() {
  if (state_.call) state_.call->startAnimationConversation();
}

void AppMainCompanions::stopAnimationConversation() {
  if (state_.call) state_.call->stopAnimationConversation();
}

void AppMainCompanions::setNotificationFollowup(std::optional<models::CompanionFollowup> followup) {
  if (auto* m = model()) m->notificationFollowup = std::move(followup);
}

void AppMainCompanions::setLoadedFromTextChat(bool loaded) {
  if (auto* m = model()) m->isLoadedFromTextChat = loaded;
}

}  // namespace zorb::root
