// CompanionsGridModel: what the companion grid and its tiles do beyond
// drawing. It owns the grid's one start slot: a tile's call or chat start
// cancels the start still held there before its own is stored, and the grid
// being presented again (a true value on the grid flag) cancels it too. A
// start stores the companion as the last one, then asks the main screen to
// start the session; a successful start that was not cancelled moves the
// main pager to the companions page and closes the grid. A voice start that
// fails is dropped silently; for an 18+ companion the age step runs after it
// in every case (cancelled or failed included). The tile's context menu
// offers "Text Chat" (gate and a stored conversation) and "Erase
// Conversation"; erasing removes the stored conversation after the alert.
//
// Lives on the main loop; its tasks run there. Borrows its services.
//
//   CompanionsGridModel grid(services);
//   grid.startTask(mirel, CompanionsGridModel::Start::call);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/config/avatar_config.h"
#include "app/companions/screens/companion_tile.h"
#include "app/shell/main/sidebars_manager.h"
#include "app/ui/horizontal_pager_manager.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell {
class MainViewModel;
}

namespace zorb::companions {

// What the grid needs of the main screen (its view model and managers).
struct CompanionGridServices {
  runtime::MainLoop* loop = nullptr;
  // The main view model's session starts by companion id (source
  // "avatarPresets"); a start that does not happen fails.
  std::function<runtime::Task<Result<void>>(std::string id)> startCompanionCallByID;
  std::function<runtime::Task<Result<void>>(std::string id)> startCompanionChatByID;
  // The age check of an 18+ companion (source "sidebar").
  std::function<runtime::Task<void>()> verifyAgeForCompanion;
  std::function<void(const std::string& id)> removeFriendConversation;
  runtime::CurrentValueSubject<bool>* isCharactersGridPresented = nullptr;
  // The app's main screen managers; null before a main screen exists.
  shell::SidebarsManager* sidebars = nullptr;
  appui::HorizontalPagerManager* pager = nullptr;
  std::function<void(const AvatarCharacter&)> setLastCompanion;
  // A stored conversation with this companion exists.
  std::function<bool(const std::string& id)> hasFriendConversation;
  // The gate "ios_text_companions".
  std::function<bool()> textCompanionsEnabled;
};

// The grid's services over the app's main view model: its session starts
// (source "avatarPresets"), the age check (source "sidebar"), erasing the
// stored conversation, the grid flag, the pager managers, the user's last
// companion and stored friend conversations, and the gate. Holds the model
// weakly: once it is gone, nothing starts.
CompanionGridServices mainGridServices(const std::shared_ptr<shell::MainViewModel>& main);

class CompanionsGridModel {
 public:
  enum class Start { call, chat };
  struct MenuItem {
    std::string title;
    std::string image;
    bool destructive = false;
    friend bool operator==(const MenuItem&, const MenuItem&) = default;
  };

  explicit CompanionsGridModel(CompanionGridServices services);
  ~CompanionsGridModel();
  CompanionsGridModel(const CompanionsGridModel&) = delete;
  CompanionsGridModel& operator=(const CompanionsGridModel&) = delete;

  // The tile's start: `isOnline` false stores the companion and starts nothing.
  void startTask(const AvatarCharacter& companion, Start kind, bool isOnline = true);
  runtime::Task<void> startCall(AvatarCharacter companion);
  runtime::Task<Result<void>> startTextChat(AvatarCharacter companion);
  void showCompanionsPage();
  // The context menu's items, read afresh at each call.
  std::vector<MenuItem> contextMenu(const AvatarCharacter& companion) const;
  void erase(const std::string& companionId);
  // The tile's actions on this grid: the card and its buttons start through
  // startTask, the menu offers a text chat by contextMenu, the alert erases.
  // They do nothing once the grid is gone.
  CompanionTileActions tileActions(const AvatarCharacter& companion);

  bool hasRunningStart() const { return loadingTask_.isValid() && !loadingTask_.isDone(); }

 private:
  CompanionGridServices services_;
  runtime::TaskHandle<void> loadingTask_;
  runtime::Cancellable gridPresented_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::companions
