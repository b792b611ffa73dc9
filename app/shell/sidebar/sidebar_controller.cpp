/*
 * Gathers what the store and the host publish into one SidebarState, and carries out the taps of
 * the column against the store, the host and the view model. create() comes first, then start()
 * once, since a second start() would subscribe to everything twice. The subscriptions write
 * through update(), which publishes real changes only; content() then works out the drawing from
 * that state and from values it reads live from the host. Longer work runs in coroutines that hold
 * the controller weakly and lock it again after a wait before touching it.
 */
#include "app/shell/sidebar/sidebar_controller.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/chat/conversation_history.h"
#include "app/chat/conversation_list.h"
#include "app/chat/store_channels.h"
#include "app/chat/store_context.h"
#include "app/telemetry/analytics_value.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::sidebar {

using namespace std::chrono_literals;
using appui::SidebarLayout;
using chat::ConversationsFetchState;

namespace {
// Read in three places that belong together: the split into pinned rows in content(), the pin item
// in menuItems(), and the flag fetchPage() passes with its request.
constexpr const char* kPinnedChatsGate = "ios_pinned_chats_enabled";
constexpr const char* kTasksGate = "ios_enable_zorb_tasks";
constexpr const char* kAvatarsSidebarGate = "ios_avatars_sidebar_enabled";
constexpr const char* kAvatarsGate = "ios_avatars_enabled";
constexpr const char* kDebugMenuGate = "ios_show_orda_debug_menu";
// Stands in requestedPages_ for a request without a token. It begins with a control character, so
// a token of printable text cannot equal it.
constexpr const char* kFirstPageKey = "\x01first";
constexpr const char* kTextCompanionsGate = "ios_text_companions";
constexpr const char* kCompletedMark = "\u2705";
}  // namespace

std::shared_ptr<SidebarController> SidebarController::create(std::shared_ptr<chat::ConversationsManager> store,
                                                             std::shared_ptr<SidebarViewModel> viewModel,
                                                             std::shared_ptr<SidebarHost> host) {
  // The constructor is private, so std::make_shared cannot reach it. Subscribing is left to
  // start(), because weak_from_this() is still empty while the constructor runs.
  return std::shared_ptr<SidebarController>(
      new SidebarController(std::move(store), std::move(viewModel), std::move(host)));
}

SidebarController::SidebarController(std::shared_ptr<chat::ConversationsManager> store,
                                     std::shared_ptr<SidebarViewModel> viewModel, std::shared_ptr<SidebarHost> host)
    : store_(std::move(store)), viewModel_(std::move(viewModel)), host_(std::move(host)) {}

SidebarController::~SidebarController() {
  for (auto& c : cancellables_) c.cancel();
}

// A change that leaves the state as it was publishes nothing: the sources
// repeat their values (a keyboard shown again, the same selection), and each
// publication draws the whole column again.
void SidebarController::update(const std::function<void(SidebarState&)>& change) {
  // The change works on a copy, which replaces the published state as a whole. Code running inside
  // a change must therefore edit the state it is given: a nested update() would be overwritten
  // when the outer copy is sent.
  SidebarState next = state_.value();
  change(next);
  if (next == state_.value()) return;
  state_.send(std::move(next));
}

void SidebarController::keep(runtime::TaskHandle<void> task) {
  // Finished handles are swept out at each addition, so the list holds the tasks still running and
  // the new one instead of growing with every tap.
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& t) { return t.isDone(); });
  tasks_.push_back(std::move(task));
}

void SidebarController::start() {
  ZORB_ASSERT_UI_THREAD();
  // The subscriptions are stored in this object, so a sink holding a strong pointer would form a
  // cycle and the controller would never be destroyed. Each sink locks the weak pointer and does
  // nothing once the controller is gone.
  std::weak_ptr<SidebarController> weak = weak_from_this();
  runtime::MainLoop& loop = store_->context().loop();
  cancellables_.push_back(host_->signedIn().sink([weak](bool signedIn) {
    if (auto self = weak.lock()) self->update([&](SidebarState& s) { s.signedIn = signedIn; });
  }));
  auto takeList = [weak](const chat::ConversationListSnapshot& list) {
    if (auto self = weak.lock()) self->takeList(list);
  };
  cancellables_.push_back(store_->list().conversations().throttle(1s, loop).sink(takeList));
  cancellables_.push_back(store_->history().conversationsFetchState().sink([weak](const ConversationsFetchState& f) {
    auto self = weak.lock();
    if (!self) return;
    // Paging from the start again: every page may be asked for anew.
    if (f.is(ConversationsFetchState::Case::startedFetching)) self->requestedPages_.clear();
    self->update([&](SidebarState& s) { s.fetchState = f; });
  }));
  cancellables_.push_back(store_->list().selectedConversationLocalID().sink([weak](const std::string& id) {
    if (auto self = weak.lock()) {
      // The store reports "no selection" as an empty string; the state keeps it as an unset
      // optional, so no row has to be compared with an empty ID.
      self->update([&](SidebarState& s) { s.selectedLocalID = id.empty() ? std::nullopt : std::optional(id); });
    }
  }));
  // The counterpart of openSettings(), which sets the flag: a report of any layout other than
  // `left` clears it again.
  cancellables_.push_back(host_->triggerDetentShown().sink([weak](SidebarLayout layout) {
    if (layout == SidebarLayout::left) return;
    if (auto self = weak.lock()) self->update([](SidebarState& s) { s.settingsPresented = false; });
  }));
  cancellables_.push_back(host_->sidebarShownPercent().sink([weak](double shown) {
    auto self = weak.lock();
    if (!self) return;
    // True only on the step out of hidden: 0 to 0.2 counts, 0.2 to 0.6 does not. The old fraction
    // has to be compared before the next line overwrites it, or the step would never be seen.
    const bool comesIntoView = self->shownPercent_ <= 0 && shown > 0;
    self->shownPercent_ = shown;
    if (comesIntoView) self->takeList(self->store_->list().conversations().value());
    // Search focus is lost as soon as the column is less than 95% shown: 0.94 drops it, 0.95 keeps
    // it. The flag is not part of SidebarState, so this publishes nothing.
    if (shown < 0.95) self->searchFocused_ = false;
  }));
  cancellables_.push_back(host_->userProfile().sink([weak](const std::optional<models::UserProfile>& profile) {
    if (auto self = weak.lock()) self->update([&](SidebarState& s) { s.profile = profile; });
  }));
  cancellables_.push_back(host_->keyboardPresentedByOtherKeyboard().sink([weak](bool presented) {
    if (auto self = weak.lock()) self->update([&](SidebarState& s) { s.keyboardPresented = presented; });
  }));
  cancellables_.push_back(host_->companionResourceProgress().sink([weak](double progress) {
    auto self = weak.lock();
    if (!self) return;
    // Progress is stored first because refreshCompanionRings() reads it from the same state. Doing
    // both in one change publishes the new progress and the new rings together.
    self->update([&](SidebarState& s) {
      s.companionProgress = progress;
      self->refreshCompanionRings(s);
    });
  }));
  // A change of layout to `left` also takes the current list, beside the shown-fraction
  // subscription above. When both fire for one opening, the second finds an equal listing and
  // causes no extra draw.
  cancellables_.push_back(host_->isSidebarShown().sink([weak](SidebarLayout layout) {
    auto self = weak.lock();
    if (self && layout == SidebarLayout::left) self->takeList(self->store_->list().conversations().value());
  }));
  // The filter stands before the throttle so that a closing layout cannot take the place of an
  // opening one within the throttle's second. Opening and closing quickly thus does not start a
  // reload each time.
  cancellables_.push_back(host_->isSidebarShown()
                              .filter([](SidebarLayout l) { return l == SidebarLayout::left; })
                              .throttle(1s, loop)
                              .sink([weak](SidebarLayout) {
                                auto self = weak.lock();
                                if (!self) return;
                                self->keep(runtime::spawn(self->store_->context().loop(), refreshOnOpen(weak)));
                              }));
}

// The throttled intake and the column coming into view both land here. A
// list taken at once is the one the throttle holds back, so its delivery
// later finds an equal listing and publishes nothing.
void SidebarController::takeList(const chat::ConversationListSnapshot& list) {
  auto kept = std::make_shared<const SidebarListing>(list, host_->friendsConversations());
  // SidebarState compares listings by pointer, so update() alone could not tell that a freshly
  // built listing has the same rows; the contents are compared here first.
  update([&](SidebarState& s) {
    // The listing shown stays for an equal one: a new object would publish
    // the state and draw the whole column again for nothing.
    if (s.conversations && *s.conversations == *kept) return;
    s.conversations = std::move(kept);
  });
}

runtime::Task<void> SidebarController::refreshOnOpen(std::weak_ptr<SidebarController> weak) {
  // Only the store is held while the reload runs, so a slow request does not keep the controller
  // alive. The controller is locked again afterwards, and the task ends there if it has gone.
  std::shared_ptr<chat::ConversationsManager> store;
  if (auto self = weak.lock()) store = self->store_;
  if (!store) co_return;
  co_await store->history().reloadConversations(kRefreshPageSize);
  auto self = weak.lock();
  if (!self) co_return;
  // Checked after the reload, so a profile that arrived in the meantime is not fetched again.
  if (!self->host_->userProfile().value()) {
    runtime::spawnDetached(self->store_->context().loop(), self->host_->fetchUserProfile());
  }
}

SidebarContent SidebarController::content(models::Date now, long utcOffsetSeconds) const {
  ZORB_ASSERT_UI_THREAD();
  // One copy serves the whole calculation, so the fields taken from the state belong to the same
  // publication. Gates, companions and the expansion flag are read from the host instead, and a
  // change of those alone is not announced by state_.
  const SidebarState s = state_.value();
  SidebarContent c;
  c.visible = s.signedIn;
  c.fetchState = s.fetchState;
  const bool pinning = host_->checkGate(kPinnedChatsGate);
  c.hasConversations = s.conversations && s.conversations->hasConversations();
  c.area = mainArea(c.hasConversations, host_->enableCharacters(), host_->assetBundleVersionLoaded(),
                    s.fetchState);
  c.search = viewModel_->searchResults().value();
  bool displayedEmpty = true;  // of the history list; no footer while a search shows anyway
  // A search replaces both lists: `rows` and `pinned` stay empty, and only the lazy search rows
  // are filled. An empty result still counts as a search, because the optional is set.
  if (c.search) {
    c.searchHeader = searchResultsHeader(c.search->query, c.search->conversations->size());
    c.searchRows = lazyConversationRows(c.search->conversations, s.selectedLocalID, now, utcOffsetSeconds);
  } else {
    SidebarRowLists rows = sidebarRowLists(s.conversations, pinning, s.selectedLocalID, now, utcOffsetSeconds);
    c.rows = std::move(rows.rows);
    c.pinned = std::move(rows.pinned);
    displayedEmpty = rows.displayedEmpty;
  }
  // All four conditions must hold; otherwise the companions and their tiles stay empty and the
  // strip has nothing to draw.
  c.companionSectionEnabled = host_->checkGate(kAvatarsSidebarGate) && host_->checkGate(kAvatarsGate) &&
                              host_->enableCharacters() && host_->hasAvatarViewModel();
  if (c.companionSectionEnabled) {
    c.companions = companionsWithConversations(host_->visibleCharacters(), host_->friendsConversations());
    const auto deepLink = host_->companionLoadingFromDeepLink();
    const bool loadingAll = host_->companionLoadingAllRequiredResources();
    const bool bundleReady = host_->assetBundleVersionLoaded() == std::optional<std::string>(kCurrentAssetBundle);
    for (const auto& companion : c.companions) {
      // A companion without an entry gets the default tile state: not downloading, and no line of
      // its own. The lookup uses find() because indexing would insert, which the const copy does
      // not allow.
      auto known = s.companionTiles.find(companion.id);
      const CompanionTileState tile = known == s.companionTiles.end() ? CompanionTileState{} : known->second;
      CompanionTile t;
      t.companion = companion;
      t.progress = s.companionProgress;
      t.showsProgress = companionShowsProgress(tile.isDownloading, deepLink, companion.id, s.companionProgress, loadingAll);
      // The dot and the ring exclude each other. A bundle version that is not loaded yet is an
      // unset optional, which never equals the expected one, so no dot shows before loading.
      t.readyDot = !t.showsProgress && bundleReady;
      // `lastMessage` has two layers. Outer unset: the tile was never changed and the companion's
      // teaser shows. Outer set with an empty inner value: no bubble at all. Both set: that text
      // shows.
      if (!t.showsProgress) t.bubble = tile.lastMessage ? *tile.lastMessage : companion.bubbleText;
      c.companionTiles.push_back(std::move(t));
    }
  }
  c.companionsExpanded = host_->friendsConversationsExpanded();
  if (s.keyboardPresented) c.keyboardSpacer = host_->keyboardAdditionalBottomInset();
  c.tasksRowShown = host_->checkGate(kTasksGate);
  // The debug button goes by the host's current profile, while the displayed profile comes from
  // the state. A missing profile or a missing email is passed on as an empty string.
  const auto profile = host_->userProfile().value();
  c.profile = s.profile;
  c.debugButton = debugMenuAvailable(host_->customEnvironmentInUse(), host_->checkGate(kDebugMenuGate),
                                     profile && profile->email ? *profile->email : std::string());
  c.pagingFooterShown = pagingFooterShown(s.fetchState, displayedEmpty, c.search.has_value());
  c.loadingSpinnerShown = s.fetchState.is(ConversationsFetchState::Case::startedFetching);
  return c;
}

void SidebarController::setContextMenuShown(bool shown) {
  if (shown == contextMenuShown_) return;
  contextMenuShown_ = shown;
  host_->setContextMenuShown(shown);
}

void SidebarController::loadNextPage() {
  ZORB_ASSERT_UI_THREAD();
  // The store's state, not the copy this controller holds.
  const ConversationsFetchState f = store_->history().conversationsFetchState().value();
  std::optional<std::string> token;
  // Only `fetchedSome` is asked for a token; in any other state the request is for the first page.
  if (f.is(ConversationsFetchState::Case::fetchedSome)) token = f.nextPageToken();
  const std::string key = token ? *token : kFirstPageKey;
  // insert() reports whether the key was new. If the footer appears three times with token "abc",
  // the first call starts a fetch and the other two return here; once the store's state carries
  // "def", the next call passes again.
  if (!requestedPages_.insert(key).second) return;
  keep(runtime::spawn(store_->context().loop(), fetchPage(weak_from_this(), token, key)));
}

// The parameters are taken by value because the coroutine outlives the call that made it;
// references to the caller's locals would dangle after the first suspension.
runtime::Task<void> SidebarController::fetchPage(std::weak_ptr<SidebarController> weak,
                                                 std::optional<std::string> token, std::string key) {
  std::shared_ptr<chat::ConversationsManager> store;
  if (auto self = weak.lock()) store = self->store_;
  if (!store) co_return;
  const bool pinning = store->context().checkGate(kPinnedChatsGate);
  co_await store->history().fetchConversations(token, kNextPageSize, pinning);
  auto self = weak.lock();
  if (!self) co_return;
  // A failed page may be asked for again.
  if (store->history().conversationsFetchState().value().is(ConversationsFetchState::Case::errorFetching)) {
    self->requestedPages_.erase(key);
  }
}

runtime::Task<void> SidebarController::reload() {
  ZORB_ASSERT_UI_THREAD();
  // With the store held locally, nothing after the first wait touches the controller, so it may go
  // away during a refresh. `loop` belongs to the store's context and relies on the same pointer.
  std::shared_ptr<chat::ConversationsManager> store = store_;
  runtime::MainLoop& loop = store->context().loop();
  const auto started = loop.clock().now();
  co_await store->history().reloadConversations(kRefreshPageSize);
  const auto elapsed = loop.clock().now() - started;
  // Fills the refresh up to one second: a reload that took 0.3 s waits another 0.7 s, and one that
  // took 1.4 s returns at once.
  if (elapsed < 1s) (void)co_await runtime::sleep(std::chrono::duration_cast<runtime::Clock::Duration>(1s - elapsed));
}

void SidebarController::openConversation(const ConversationRow& row) {
  ZORB_ASSERT_UI_THREAD();
  if (host_->hapticFeedbackGeneral()) host_->playLightImpact();
  // The load started by an earlier tap is cancelled before this one begins, so a slow first
  // conversation does not arrive over the one tapped last.
  viewModel_->cancelLoadConversationTask();
  viewModel_->scrollIndicatorVisibility().send(ScrollIndicatorVisibility::never);
  host_->clearOverrideMainDetent();
  host_->setLastConversationId(row.conversationID());
  host_->showLayout(SidebarLayout::none);
  std::weak_ptr<SidebarViewModel> model = viewModel_;
  // Indicators are hidden while the sidebar closes and restored after half a second, but only if
  // they are still at `never`; a value set by other code in between is kept. The callback needs
  // just the view model, so it does not depend on the controller.
  store_->context().loop().asyncAfter(500ms, [model] {
    auto m = model.lock();
    if (m && m->scrollIndicatorVisibility().value() == ScrollIndicatorVisibility::never) {
      m->scrollIndicatorVisibility().send(ScrollIndicatorVisibility::automatic);
    }
  });
  host_->closeSidebarSheet();
  host_->hideImageGallery();
  // The view model keeps this task so that the next tap can cancel it, which is why it does not go
  // through keep().
  viewModel_->setLoadConversationTask(
      runtime::spawn(store_->context().loop(), host_->openHistoryConversation(row.conversationID())));
}

void SidebarController::togglePin(const ConversationRow& row) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<SidebarController> weak = weak_from_this();
  // The ID and the target are copied now, because the row may be gone when the delay ends. The
  // target is fixed at the tap: an unpinned row asks for `true` even if the list changes
  // meanwhile.
  const std::string id = row.conversationID();
  const bool pinned = !row.pinned();
  store_->context().loop().asyncAfter(300ms, [weak, id, pinned] {
    auto self = weak.lock();
    if (!self) return;
    self->keep(runtime::spawn(self->store_->context().loop(), self->store_->setPinned(id, pinned)));
  });
}

void SidebarController::rename(const ConversationRow& row, std::string text) {
  ZORB_ASSERT_UI_THREAD();
  keep(runtime::spawn(store_->context().loop(), viewModel_->renameConversation(row.conversationID(), std::move(text))));
}

void SidebarController::confirmDeletion(const ConversationRow& row) {
  ZORB_ASSERT_UI_THREAD();
  // The open conversation is left before its deletion starts, so the chat does not stay on a
  // conversation that is being removed. For any other row the chat is untouched.
  if (row.selected()) {
    store_->channels().askToPrepareForNewConversation();
    store_->startNewConversation();
  }
  keep(runtime::spawn(store_->context().loop(), viewModel_->deleteConversation(row.conversationID())));
}

std::vector<std::string> SidebarController::menuItems(const ConversationRow& row) const {
  ZORB_ASSERT_UI_THREAD();
  std::vector<std::string> items;
  // With the gate off the list starts at "Rename Conversation", so an item's position is not
  // fixed; match items by title.
  if (host_->checkGate(kPinnedChatsGate)) items.push_back(row.pinned() ? "Unpin Conversation" : "Pin Conversation");
  items.push_back("Rename Conversation");
  items.push_back("Delete Conversation");
  return items;
}

void SidebarController::newConversation() {
  ZORB_ASSERT_UI_THREAD();
  host_->clearOverrideMainDetent();
  host_->showLayout(SidebarLayout::none);
  host_->hideImageGallery();
  store_->channels().askToPrepareForNewConversation();
  store_->startNewConversation();
  // In voice mode a new audio conversation starts and the input field is not focused; focus is
  // asked for only when voice is not presented.
  if (host_->isVoicePresented()) {
    host_->startNewAudioConversation();
  } else {
    store_->channels().askInputFieldFocus(true);
  }
}

void SidebarController::openTasks() {
  ZORB_ASSERT_UI_THREAD();
  store_->context().logEvent("tasks_opened", std::nullopt, std::nullopt, telemetry::allTrackers());
  host_->showTasks();
}

void SidebarController::openSettings() {
  ZORB_ASSERT_UI_THREAD();
  update([](SidebarState& s) { s.settingsPresented = true; });
  store_->context().logEvent("settings_opened", std::nullopt, std::nullopt, telemetry::allTrackers());
  host_->presentSettings();
}

void SidebarController::openDebug() {
  ZORB_ASSERT_UI_THREAD();
  host_->presentDebug();
}

void SidebarController::emptyStateButton(bool retries) {
  ZORB_ASSERT_UI_THREAD();
  if (host_->hapticFeedbackGeneral()) host_->playLightImpact();
  if (retries) {
    host_->checkAuthStatus(2);
  } else {
    host_->showLayout(SidebarLayout::none);
  }
}

void SidebarController::clearSearch() {
  ZORB_ASSERT_UI_THREAD();
  // With focus kept, searchBarActive() still answers true after the text is gone; cancelSearch()
  // turns it false.
  searchFocused_ = true;
  viewModel_->clearSearchResults();
  viewModel_->setSearchText("");
}

void SidebarController::cancelSearch() {
  ZORB_ASSERT_UI_THREAD();
  if (host_->hapticFeedbackGeneral()) host_->playLightImpact();
  searchFocused_ = false;
  viewModel_->clearSearchResults();
  viewModel_->setSearchText("");
}

void SidebarController::dismissSidebar() {
  ZORB_ASSERT_UI_THREAD();
  if (host_->hapticFeedbackGeneral()) host_->playLightImpact();
  host_->showLayout(SidebarLayout::none);
}

void SidebarController::toggleCompanionsExpanded() {
  ZORB_ASSERT_UI_THREAD();
  // The flag lives in the host alone, and content() reads it back from there.
  host_->setFriendsConversationsExpanded(!host_->friendsConversationsExpanded());
}

std::optional<SidebarCompanion> SidebarController::companion(const std::string& avatarID) const {
  for (auto& c : host_->visibleCharacters()) {
    if (c.id == avatarID) return c;
  }
  return std::nullopt;
}

void SidebarController::refreshCompanionRings(SidebarState& s) {
  const auto deepLink = host_->companionLoadingFromDeepLink();
  const bool loadingAll = host_->companionLoadingAllRequiredResources();
  std::weak_ptr<SidebarController> weak = weak_from_this();
  for (const auto& c : companionsWithConversations(host_->visibleCharacters(), host_->friendsConversations())) {
    // Indexing creates the entry on first sight with `showingProgress` false, so a tile seen for
    // the first time can never count as a ring that went away.
    CompanionTileState& tile = s.companionTiles[c.id];
    const bool shows = companionShowsProgress(tile.isDownloading, deepLink, c.id, s.companionProgress, loadingAll);
    // Compares the last result with the new one: true then false is the end of a ring, while false
    // then false is an idle tile. The old value must be read before the next line stores the new
    // one.
    const bool wentAway = tile.showingProgress && !shows;
    tile.showingProgress = shows;
    if (!wentAway) continue;
    // The download finished: a check mark, then the line shown before.
    std::optional<std::string> remembered = tile.lastMessage ? *tile.lastMessage : c.bubbleText;
    tile.lastMessage = std::optional<std::string>(kCompletedMark);
    const std::string id = c.id;
    // The callback goes through update() with a copied ID, since `s` and `tile` are valid only
    // during the current change. A remembered value without text is restored as "no bubble".
    store_->context().loop().asyncAfter(1500ms, [weak, id, remembered] {
      if (auto self = weak.lock()) {
        self->update([&](SidebarState& state) { state.companionTiles[id].lastMessage = remembered; });
      }
    });
  }
}

void SidebarController::setCompanionDownloading(const std::string& avatarID) {
  // The flag is set before the rings are worked out, so the calculation already sees this tile as
  // downloading, and both reach the observers in one publication.
  update([&](SidebarState& s) {
    s.companionTiles[avatarID].isDownloading = true;
    refreshCompanionRings(s);
  });
}

void SidebarController::tapCompanion(const std::string& avatarID) {
  ZORB_ASSERT_UI_THREAD();
  // The sidebar's tiles are never compact and always online.
  const auto c = companion(avatarID);
  // A companion that is no longer visible is ignored. An unset adult flag counts as false.
  if (!c) return;
  runtime::spawnDetached(store_->context().loop(), companionTap(weak_from_this(), avatarID, c->nsfw.value_or(false)));
}

runtime::Task<void> SidebarController::companionTap(std::weak_ptr<SidebarController> weak, std::string avatarID,
                                                    bool adult) {
  std::shared_ptr<SidebarHost> host;
  if (auto self = weak.lock()) {
    host = self->host_;
    runtime::spawnDetached(self->store_->context().loop(), companionSession(weak, avatarID, true));
  }
  // The age check runs beside the call; its answer is not used here.
  if (host && adult) co_await host->verifyAgeForCompanion();
}

runtime::Task<void> SidebarController::companionSession(std::weak_ptr<SidebarController> weak, std::string avatarID,
                                                        bool call) {
  // The host is held strongly across the wait for the session to start, while the controller is
  // held weakly; the page is brought forward only if the controller still exists afterwards.
  std::shared_ptr<SidebarHost> host;
  if (auto self = weak.lock()) {
    host = self->host_;
    self->setCompanionDownloading(avatarID);
  }
  if (!host) co_return;
  const auto source = models::CompanionPresentationSource::sidebar;
  // Awaited apart from the choice: g++ 12 destroys the result of a
  // conditional expression holding `co_await` before it is used.
  Result<void> started;
  if (call) {
    started = co_await host->startCompanionCallByID(avatarID, source);
  } else {
    started = co_await host->startCompanionChatByID(avatarID, source);
  }
  auto self = weak.lock();
  if (!self) co_return;
  // A call that did not start leaves the sidebar where it is; a text chat
  // brings the companions page forward all the same.
  if (call && !started) co_return;
  self->showCompanionsPage(SidebarLayout::companions, appui::HorizontalPagerDetentID::companions);
}

std::vector<std::string> SidebarController::companionMenuItems(const std::string& avatarID) const {
  ZORB_ASSERT_UI_THREAD();
  std::vector<std::string> items;
  if (host_->checkGate(kTextCompanionsGate)) {
    const auto friends = host_->friendsConversations();
    if (std::any_of(friends.begin(), friends.end(),
                    [&](const models::FriendConversation& f) { return f.avatarID == avatarID; })) {
      items.push_back("Text Chat");
    }
  }
  items.push_back("Erase Conversation");
  return items;
}

void SidebarController::companionTextChat(const std::string& avatarID) {
  ZORB_ASSERT_UI_THREAD();
  runtime::spawnDetached(store_->context().loop(), companionSession(weak_from_this(), avatarID, false));
}

void SidebarController::eraseCompanionConversation(const std::string& avatarID) {
  ZORB_ASSERT_UI_THREAD();
  host_->removeFriendConversation(avatarID);
}

void SidebarController::showCompanionsPage(SidebarLayout layout, appui::HorizontalPagerDetentID detent) {
  ZORB_ASSERT_UI_THREAD();
  const bool mainScreen = host_->hasMainViewModel();
  if (mainScreen) {
    // Two cases end early and skip the follow-up below: the layout is already shown, or the
    // override already names this page, in which case closing the sidebar is enough to reveal it.
    if (host_->isSidebarShown().value() == layout) return;
    const auto override = host_->overrideMainDetentID();
    if (override && *override == detent) {
      host_->showLayout(SidebarLayout::none);
      return;
    }
    host_->setOverrideMainDetentID(std::nullopt);
    host_->showLayoutWithoutAnimation(layout);
  }
  // The follow-up that moves the pager to the page once the first move is
  // done; without a main screen it has nothing to move.
  std::shared_ptr<SidebarHost> host = host_;
  // Captures the host itself, so the second half runs even if the controller is gone by then. It
  // sets the page, returns to `left` without animation and then animates to `none`, so the only
  // animated move is the sidebar closing over the chosen page.
  store_->context().loop().async([host, detent, mainScreen] {
    if (!mainScreen) return;
    host->markPagerMovedByProgram();
    host->setOverrideMainDetentID(detent);
    host->showLayoutWithoutAnimation(SidebarLayout::left);
    host->showLayout(SidebarLayout::none);
  });
}

}  // namespace zorb::sidebar
