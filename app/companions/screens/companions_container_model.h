// CompanionsContainerModel: the state and decisions of the companions page
// (the view is CompanionsContainerView). The page is active while the pager
// shows it; on activation it restores the companion the user last talked
// to (calling it again, or reopening its text chat when the last screen was
// that chat) or shows the grid; leaving the page tears the character down
// and leaves the companion conversation. A feature gate lets a user who has
// never seen a companion skip the grid: when the page appears a call with
// "mirel" starts by itself after 0.3 s.
//
// Everything comes from the main screen through CompanionsContainerServices;
// the container never ends a companion session except by deactivating.
//
// Lives on the main loop; subscriptions and tasks run there. Borrows its
// services, which must outlive it.
//
//   auto page = std::make_shared<CompanionsContainerModel>(services);
//   page->handleAppear();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/companions/config/avatar_config.h"
#include "app/models/companion_models.h"
#include "app/shell/main/sidebars_manager.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/state.h"

namespace zorb::companions {

struct CompanionsContainerServices {
  runtime::MainLoop* loop = nullptr;
  // The main view model's screen flags.
  runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  runtime::CurrentValueSubject<bool>* isCharactersGridPresented = nullptr;
  runtime::CurrentValueSubject<bool>* isFullscreenModeEnabled = nullptr;
  std::function<bool()> isFittingModeEnabled;
  // The selected companion (none: no companion session) and the
  // conversation store's selected companion id, which announces changes.
  std::function<std::optional<AvatarCharacter>()> selectedCompanion;
  std::optional<runtime::Publisher<std::optional<std::string>>> selectedCompanionID;
  // The companion the main view model is opening, if any.
  std::function<std::optional<AvatarCharacter>()> avatarBeingLoaded;
  std::function<runtime::Task<Result<void>>(std::string id, models::CompanionPresentationSource source)>
      startCompanionCallByID;
  std::function<runtime::Task<Result<void>>(std::string id, models::CompanionPresentationSource source)>
      startCompanionChatByID;
  std::function<void()> exitCompanionConversation;
  std::function<void(bool animated)> closeAudioMode;
  shell::SidebarsManager* sidebars = nullptr;
  // The user's stored companion settings.
  std::function<std::optional<AvatarCharacter>()> lastCompanion;
  std::function<void()> clearLastCompanion;
  std::function<bool()> lastScreenWasCompanionChat;
  std::function<bool()> hasSeenCompanion;
  std::function<void()> markCompanionSeen;
  // The configured characters, in order; none while the companion view
  // model or its configuration is missing.
  std::function<std::optional<std::vector<AvatarCharacter>>()> configuredCharacters;
  // Unloads the character and resets the companion view model's outfit
  // state; called only while a companion view model exists.
  std::function<void()> tearDownCharacter;
  // The gate "ios_skip_companion_grid_on_first_session", read at each use.
  std::function<bool()> skipGridOnFirstSession;
  // One light impact when general haptics are on.
  std::function<void()> lightHaptic;
  std::function<void()> resignFirstResponder;
};

class CompanionsContainerModel : public ui::ObservableObject {
 public:
  explicit CompanionsContainerModel(CompanionsContainerServices services);
  ~CompanionsContainerModel() override;

  // The page's view appeared: subscribes to the main screen (once), then
  // runs handleAppear.
  void appear();
  void handleAppear();
  void handleSidebarLayout(appui::SidebarLayout layout);
  void handleCharactersGridPresented(bool presented);
  void syncSelectedCompanion();
  void activateIfAllowed();
  void initializeCharacter();
  void deactivate();
  void tearDownCharacter();
  void toggleFullscreen();
  // The engine reports the character view ready (or not).
  void engineViewReadyChanged(bool ready);

  bool isCharacterPresented() const { return isCharacterPresented_; }
  const std::optional<AvatarCharacter>& selectedCompanion() const { return selectedCompanion_; }
  bool showCharacterSelection() const { return showCharacterSelection_; }
  bool isInitialized() const { return isInitialized_; }
  bool isCharacterInitialized() const { return isCharacterInitialized_; }
  bool isActive() const { return isActive_; }

 private:
  void selectedCompanionDidChange(const std::optional<AvatarCharacter>& old);
  bool onCompanionsPage() const;
  void spawn(runtime::Task<void> task);

  CompanionsContainerServices services_;
  bool isCharacterPresented_ = false;
  std::optional<AvatarCharacter> selectedCompanion_;
  bool showCharacterSelection_ = false;
  bool isInitialized_ = false;
  bool isCharacterInitialized_ = false;
  bool isActive_ = false;
  bool subscribed_ = false;
  runtime::CancellableSet subscriptions_;
  std::vector<runtime::TaskHandle<void>> tasks_;
};

}  // namespace zorb::companions
