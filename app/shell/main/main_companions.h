// MainCompanions: what the main view model uses of the companion objects of
// the voice session (the avatar view model, its character controller and
// the 3D engine bridge): the configured characters, the on-demand
// resources, loading and unloading the selected character, and the
// animation conversation. The companion layers live above the main screen,
// so the app hands in an implementation over them; the main view model
// reaches it only while the voice session has its companion objects.
//
// Lives on the main loop; every operation is called there.
//
//   if (auto* companions = model.companions()) companions->ensureRequiredResourcesLoaded([] { ... });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/companion_models.h"

namespace zorb::shell {

// A configured companion as the main screen sees it.
struct CompanionCharacter {
  std::string id;
  std::string name;
  std::string voiceId;
  std::optional<bool> nsfw;
  // The whole configured record as JSON text (what "lastCompanion" keeps).
  std::string recordJSON;
  friend bool operator==(const CompanionCharacter&, const CompanionCharacter&) = default;
};

class MainCompanions {
 public:
  virtual ~MainCompanions() = default;

  // ---- Configuration ----
  // Whether a companion configuration is loaded.
  virtual bool hasConfiguration() const = 0;
  // Every configured character, and those this user may see, in order.
  virtual std::vector<CompanionCharacter> characters() const = 0;
  virtual std::vector<CompanionCharacter> visibleCharacters() const = 0;
  // The configured system prompt of the companion; none without one.
  virtual std::optional<std::string> systemPrompt(const std::string& companionID) const = 0;

  // ---- Resources ----
  virtual bool allRequiredResourcesLoaded() const = 0;
  // Whether the companion resources are already on the device.
  virtual bool resourcesOnDevice() const = 0;
  // Makes the resources ready and loads the selected character; `then` runs
  // once they are ready (maybe at once).
  virtual void ensureRequiredResourcesLoaded(std::function<void()> then) = 0;
  // Starts loading the companion resources of `version` in the background.
  virtual void loadCompanionResources(const std::string& version) = 0;

  // ---- Character and engine ----
  // Takes the character out of the engine and puts its outfit back (dressed,
  // no selfie or guns mode, no appearance controller).
  virtual void unloadCharacter() = 0;
  virtual void stopCharacterController() = 0;
  // Loads the selected character into the engine (in a task of its own).
  virtual void loadSelectedCharacter() = 0;
  virtual void startAnimationConversation() = 0;
  virtual void stopAnimationConversation() = 0;

  // ---- Session state ----
  virtual void setNotificationFollowup(std::optional<models::CompanionFollowup> followup) = 0;
  virtual void setLoadedFromTextChat(bool loaded) = 0;
};

}  // namespace zorb::shell
