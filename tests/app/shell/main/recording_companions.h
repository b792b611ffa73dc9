// Companion objects for the main screen's tests: a fixed character list and
// every request the main view model makes of them written down.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/main/main_companions.h"

namespace zorb::shell::testing {

// Companion objects with a fixed character list (three, one of them 18+, set
// by the constructor); every request written down.
class RecordingCompanions final : public MainCompanions {
 public:
  std::vector<CompanionCharacter> all;
  std::vector<std::string> hidden;  // ids the user may not see
  bool configured = true;
  bool resourcesReady = true;
  bool onDevice = true;
  std::map<std::string, std::string> prompts;
  std::vector<std::string> calls;
  // Resource waits not yet answered.
  std::vector<std::function<void()>> pendingResources;

  RecordingCompanions();
  ~RecordingCompanions() override;

  bool hasConfiguration() const override;
  std::vector<CompanionCharacter> characters() const override;
  std::vector<CompanionCharacter> visibleCharacters() const override;
  std::optional<std::string> systemPrompt(const std::string& id) const override;
  bool allRequiredResourcesLoaded() const override;
  bool resourcesOnDevice() const override;
  void ensureRequiredResourcesLoaded(std::function<void()> then) override;
  void loadCompanionResources(const std::string& version) override;
  void unloadCharacter() override;
  void stopCharacterController() override;
  void loadSelectedCharacter() override;
  void startAnimationConversation() override;
  void stopAnimationConversation() override;
  void setNotificationFollowup(std::optional<models::CompanionFollowup> f) override;
  void setLoadedFromTextChat(bool loaded) override;
};

}  // namespace zorb::shell::testing
