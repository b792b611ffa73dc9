#include "app/shell/main/recording_companions.h"

#include <algorithm>

namespace zorb::shell::testing {

RecordingCompanions::RecordingCompanions()
    : all{{"mirel", "Mirel", "v-mirel", false, R"({"id":"mirel","name":"Mirel"})"},
          {"tolbek", "Tolbek", "v-tolbek", false, R"({"id":"tolbek","name":"Tolbek"})"},
          {"bad_tolbek", "Bad Tolbek", "v-bad", true, R"({"id":"bad_tolbek","name":"Bad Tolbek","nsfw":true})"}},
      prompts{{"mirel", "You are Mirel."}} {}

RecordingCompanions::~RecordingCompanions() = default;

bool RecordingCompanions::hasConfiguration() const { return configured; }

std::vector<CompanionCharacter> RecordingCompanions::characters() const { return all; }

std::vector<CompanionCharacter> RecordingCompanions::visibleCharacters() const {
  std::vector<CompanionCharacter> out;
  for (const auto& c : all) {
    if (std::find(hidden.begin(), hidden.end(), c.id) == hidden.end()) out.push_back(c);
  }
  return out;
}

std::optional<std::string> RecordingCompanions::systemPrompt(const std::string& id) const {
  auto it = prompts.find(id);
  return it == prompts.end() ? std::nullopt : std::optional(it->second);
}

bool RecordingCompanions::allRequiredResourcesLoaded() const { return resourcesReady; }

bool RecordingCompanions::resourcesOnDevice() const { return onDevice; }

void RecordingCompanions::ensureRequiredResourcesLoaded(std::function<void()> then) {
  calls.push_back("ensure resources");
  if (then) pendingResources.push_back(std::move(then));
}

void RecordingCompanions::loadCompanionResources(const std::string& version) {
  calls.push_back("load resources " + version);
}

void RecordingCompanions::unloadCharacter() { calls.push_back("unload"); }

void RecordingCompanions::stopCharacterController() { calls.push_back("stop controller"); }

void RecordingCompanions::loadSelectedCharacter() { calls.push_back("load character"); }

void RecordingCompanions::startAnimationConversation() { calls.push_back("start animation"); }

void RecordingCompanions::stopAnimationConversation() { calls.push_back("stop animation"); }

void RecordingCompanions::setNotificationFollowup(std::optional<models::CompanionFollowup> f) {
  calls.push_back(f ? "follow-up " + f->companionId : "no follow-up");
}

void RecordingCompanions::setLoadedFromTextChat(bool loaded) {
  calls.push_back(loaded ? "from text chat" : "not from text chat");
}

}  // namespace zorb::shell::testing
