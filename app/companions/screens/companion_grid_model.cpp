/*
 * Starts a call or a text chat with a companion picked in the grid, then brings the main pager to
 * the companions page. CompanionGridServices carries the outside effects as optional callbacks and
 * pointers, which mainGridServices fills from the main view model. startTask keeps one start in
 * loadingTask_: a new one, or the grid being shown again, cancels the last. The tasks look at
 * cancellation once the session start has returned, and a cancelled start does not move the pager.
 */
#include "app/companions/screens/companion_grid_model.h"

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"
#include "platform/foundation/json_encoder.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;

// Moves the main pager to the companions page and closes the grid; the
// tasks below carry their own copy of the services, so a start outlives a
// grid that goes away meanwhile.
void showPage(const CompanionGridServices& s) {
  constexpr SidebarLayout layout = SidebarLayout::companions;
  constexpr HorizontalPagerDetentID detent = HorizontalPagerDetentID::companions;
  shell::SidebarsManager* sidebars = s.sidebars;
  bool move = !sidebars;
  // With the companions layout already shown, nothing moves. With the companions detent already
  // set as the override, sending none is enough. Otherwise the override is cleared, the layout is
  // sent without animation and the rest is left to the posted step.
  if (sidebars && sidebars->isSidebarShown.value() != layout) {
    if (sidebars->overrideMainDetentID == detent) {
      sidebars->triggerDetentShown.send(SidebarLayout::none);
    } else {
      sidebars->overrideMainDetentID.reset();
      sidebars->triggerDetentShownWithoutAnimation.send(layout);
      move = true;
    }
  }
  if (move && s.loop) {
    appui::HorizontalPagerManager* pager = s.pager;
    // Posted so that it runs after the sends above are done. It holds raw pointers, so the
    // sidebars and pager managers must still exist on that turn.
    s.loop->post([sidebars, pager] {
      if (!sidebars) return;
      if (pager) pager->triggeringSidebarProgrammatically = true;
      sidebars->overrideMainDetentID = HorizontalPagerDetentID::companions;
      sidebars->triggerDetentShownWithoutAnimation.send(SidebarLayout::left);
      sidebars->triggerDetentShown.send(SidebarLayout::none);
    });
  }
  if (s.isCharactersGridPresented) s.isCharactersGridPresented->send(false);
}

runtime::Task<void> callTask(CompanionGridServices s, AvatarCharacter companion) {
  if (s.isCharactersGridPresented) s.isCharactersGridPresented->send(false);
  // Awaited apart from the choice: g++ 12 destroys the result of a
  // conditional expression holding `co_await` before it is used.
  Result<void> started = Error("companions", "no session starter");
  if (s.startCompanionCallByID) started = co_await s.startCompanionCallByID(companion.id);
  // Cancellation holds back only the page; the age step for an nsfw companion still runs.
  const bool cancelled = co_await runtime::isCancelled();
  if (started && !cancelled) showPage(s);
  // A failed start is dropped without a message; the age step runs anyway.
  if (companion.nsfw.value_or(false) && s.verifyAgeForCompanion) co_await s.verifyAgeForCompanion();
}

runtime::Task<Result<void>> chatTask(CompanionGridServices s, AvatarCharacter companion) {
  // Starts out as a failure, so without a starter the caller gets this error and the page stays
  // where it is.
  Result<void> started = Error("companions", "no session starter");
  if (s.startCompanionChatByID) started = co_await s.startCompanionChatByID(companion.id);
  if (!started) co_return started;
  if (co_await runtime::isCancelled()) co_return Error("cancelled", "the start was cancelled");
  showPage(s);
  co_return Result<void>();
}

// Drops chatTask's result so that a chat has the same task type as a call, which startTask's
// choice between the two needs.
runtime::Task<void> ignoreResult(runtime::Task<Result<void>> task) { (void)co_await std::move(task); }

}  // namespace

CompanionGridServices mainGridServices(const std::shared_ptr<shell::MainViewModel>& main) {
  CompanionGridServices s;
  if (!main) return s;
  // The callbacks hold the view model weakly, so they do not keep it alive, and lock it when
  // called. The loop, sidebars, pager and grid subject are plain pointers obtained from it, which
  // must stay valid while the services are used.
  std::weak_ptr<shell::MainViewModel> weak = main;
  s.loop = &main->loop();
  s.startCompanionCallByID = [weak](std::string id) -> runtime::Task<Result<void>> {
    // The locked pointer lives in the coroutine's frame and keeps the view model alive until the
    // start returns. The capture itself stays in the closure, so the callback must outlive its
    // task; callTask and chatTask hold it in their copy of the services.
    auto model = weak.lock();
    if (!model) co_return Error("companions", "the main screen is gone");
    co_return co_await model->companionSessions().startCompanionCallByID(
        std::move(id), std::nullopt, models::CompanionPresentationSource::avatarPresets);
  };
  s.startCompanionChatByID = [weak](std::string id) -> runtime::Task<Result<void>> {
    auto model = weak.lock();
    if (!model) co_return Error("companions", "the main screen is gone");
    co_return co_await model->companionSessions().startCompanionChatByID(
        std::move(id), models::CompanionPresentationSource::avatarPresets);
  };
  s.verifyAgeForCompanion = [weak]() -> runtime::Task<void> {
    if (auto model = weak.lock())
      co_await model->ageGate().verifyAgeForCompanion(shell::AgeVerificationSource::sidebar);
  };
  s.removeFriendConversation = [weak](const std::string& id) {
    if (auto model = weak.lock()) model->companionSessions().removeFriendConversation(id);
  };
  s.isCharactersGridPresented = &main->presentation().isCharactersGridPresented();
  s.sidebars = main->sidebarsManager().get();
  s.pager = main->horizontalPagerManager().get();
  s.setLastCompanion = [weak](const AvatarCharacter& companion) {
    auto model = weak.lock();
    if (!model || !model->userManager()) return;
    auto json = foundation::JsonEncoder().encodeToJson(companion);
    // A companion that cannot be encoded leaves the stored one unchanged.
    if (json) model->userManager()->set(chat::keys::lastCompanion, std::optional<foundation::Json>(*json));
  };
  s.hasFriendConversation = [weak](const std::string& id) {
    auto model = weak.lock();
    if (!model || !model->userManager()) return false;
    for (const auto& f : model->userManager()->get(chat::keys::friendsConversations)) {
      if (f.avatarID == id) return true;
    }
    return false;
  };
  s.textCompanionsEnabled = [weak] {
    auto model = weak.lock();
    return model && model->context().gate("ios_text_companions");
  };
  return s;
}

CompanionsGridModel::CompanionsGridModel(CompanionGridServices services) : services_(std::move(services)) {
  if (services_.isCharactersGridPresented) {
    std::weak_ptr<bool> alive = alive_;
    // Only showing the grid cancels. The false that callTask and showPage send must be ignored
    // here, or a start would cancel itself.
    gridPresented_ = services_.isCharactersGridPresented->sink([this, alive](bool presented) {
      if (presented && alive.lock()) loadingTask_.cancel();
    });
  }
}

CompanionsGridModel::~CompanionsGridModel() { *alive_ = false; }

void CompanionsGridModel::startTask(const AvatarCharacter& companion, Start kind, bool isOnline) {
  ZORB_ASSERT_UI_THREAD();
  loadingTask_.cancel();
  // Comes before the online check, so a pick made offline is still remembered although no session
  // starts.
  if (services_.setLastCompanion) services_.setLastCompanion(companion);
  if (!isOnline || !services_.loop) return;
  loadingTask_ = runtime::spawn(*services_.loop, kind == Start::call ? callTask(services_, companion)
                                                                     : ignoreResult(chatTask(services_, companion)));
}

// The task goes to the caller and not into loadingTask_, so a later startTask or the grid showing
// does not cancel it.
runtime::Task<void> CompanionsGridModel::startCall(AvatarCharacter companion) {
  ZORB_ASSERT_UI_THREAD();
  return callTask(services_, std::move(companion));
}

runtime::Task<Result<void>> CompanionsGridModel::startTextChat(AvatarCharacter companion) {
  ZORB_ASSERT_UI_THREAD();
  return chatTask(services_, std::move(companion));
}

void CompanionsGridModel::showCompanionsPage() { showPage(services_); }

std::vector<CompanionsGridModel::MenuItem> CompanionsGridModel::contextMenu(const AvatarCharacter& companion) const {
  std::vector<MenuItem> items;
  const bool gate = services_.textCompanionsEnabled && services_.textCompanionsEnabled();
  if (gate && services_.hasFriendConversation && services_.hasFriendConversation(companion.id)) {
    items.push_back({"Text Chat", "zorb-chat", false});
  }
  // Added in every case, so the list is never empty; tileActions relies on that when it takes
  // front().
  items.push_back({"Erase Conversation", "trash", true});
  return items;
}

void CompanionsGridModel::erase(const std::string& companionId) {
  ZORB_ASSERT_UI_THREAD();
  if (services_.removeFriendConversation) services_.removeFriendConversation(companionId);
}

CompanionTileActions CompanionsGridModel::tileActions(const AvatarCharacter& companion) {
  ZORB_ASSERT_UI_THREAD();
  // A tile can keep these actions after the model is gone; the weak pointer then fails to lock and
  // a tap does nothing.
  std::weak_ptr<bool> alive = alive_;
  auto start = [this, alive, companion](Start kind) {
    if (alive.lock()) startTask(companion, kind);
  };
  // The third action finds the chat entry by its title, so that text and its place at the front
  // must stay in step with contextMenu.
  return {
      [start] { start(Start::call); },
      [start] { start(Start::chat); },
      [this, alive, companion] { return alive.lock() && contextMenu(companion).front().title == "Text Chat"; },
      [this, alive, id = companion.id] {
        if (alive.lock()) erase(id);
      },
  };
}

}  // namespace zorb::companions
