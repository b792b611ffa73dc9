#include "app/companions/screens/companions_container_model.h"

#include <chrono>

#include "platform/ui/views/ui_thread.h"

namespace zorb::companions {

namespace {

using appui::SidebarLayout;
using models::CompanionPresentationSource;

runtime::Task<void> restartCall(CompanionsContainerServices s, std::string id) {
  if (!s.startCompanionCallByID) co_return;
  Result<void> started = co_await s.startCompanionCallByID(std::move(id), CompanionPresentationSource::companionsTab);
  // A failed call brings the grid back.
  if (!started && s.isCharactersGridPresented) s.isCharactersGridPresented->send(true);
}

runtime::Task<void> reopenChat(CompanionsContainerServices s, std::string id) {
  if (!s.startCompanionChatByID) co_return;
  (void)co_await s.startCompanionChatByID(std::move(id), CompanionPresentationSource::sidebar);
}

runtime::Task<void> firstSessionCall(CompanionsContainerServices s) {
  if (auto slept = co_await runtime::sleep(std::chrono::milliseconds(300)); !slept) co_return;
  if (!s.startCompanionCallByID) co_return;
  (void)co_await s.startCompanionCallByID("mirel", CompanionPresentationSource::avatarPresets);
}

}  // namespace

CompanionsContainerModel::CompanionsContainerModel(CompanionsContainerServices services)
    : services_(std::move(services)) {}

CompanionsContainerModel::~CompanionsContainerModel() = default;

void CompanionsContainerModel::spawn(runtime::Task<void> task) {
  if (!services_.loop) return;
  std::erase_if(tasks_, [](const runtime::TaskHandle<void>& t) { return t.isDone(); });
  tasks_.push_back(runtime::spawn(*services_.loop, std::move(task)));
}

bool CompanionsContainerModel::onCompanionsPage() const {
  return services_.sidebars && services_.sidebars->isSidebarShown.value() == SidebarLayout::companions;
}

void CompanionsContainerModel::appear() {
  ZORB_ASSERT_UI_THREAD();
  if (!subscribed_) {
    subscribed_ = true;
    if (services_.isCharacterPresented) {
      services_.isCharacterPresented->removeDuplicates()
          .sink([this](bool presented) {
            isCharacterPresented_ = presented;
            objectWillChange();
          })
          .store(subscriptions_);
    }
    if (services_.selectedCompanionID) {
      services_.selectedCompanionID->removeDuplicates()
          .sink([this](const std::optional<std::string>&) { syncSelectedCompanion(); })
          .store(subscriptions_);
    }
    // The grid's flag is handled on the loop's next turn, after its sender
    // has gone on: a tile's call closes the grid before its start marks the
    // companion being opened, and handled at once the close would restore
    // the last companion (reopening its chat) over the call being started.
    if (services_.isCharactersGridPresented) {
      runtime::Publisher<bool> grid(*services_.isCharactersGridPresented);
      if (services_.loop) grid = grid.receiveOn(*services_.loop);
      grid.sink([this](bool presented) { handleCharactersGridPresented(presented); }).store(subscriptions_);
    }
    if (services_.sidebars) {
      services_.sidebars->isSidebarShown.sink([this](SidebarLayout layout) { handleSidebarLayout(layout); })
          .store(subscriptions_);
    }
  }
  handleAppear();
}

void CompanionsContainerModel::handleAppear() {
  ZORB_ASSERT_UI_THREAD();
  const bool skip = services_.skipGridOnFirstSession && services_.skipGridOnFirstSession();
  const bool seen = services_.hasSeenCompanion && services_.hasSeenCompanion();
  if (!skip || seen) return;
  isInitialized_ = true;
  isCharacterInitialized_ = true;
  if (services_.isCharactersGridPresented) services_.isCharactersGridPresented->send(false);
  spawn(firstSessionCall(services_));
  objectWillChange();
}

void CompanionsContainerModel::syncSelectedCompanion() {
  ZORB_ASSERT_UI_THREAD();
  const std::optional<AvatarCharacter> old = selectedCompanion_;
  selectedCompanion_ = services_.selectedCompanion ? services_.selectedCompanion() : std::nullopt;
  selectedCompanionDidChange(old);
  objectWillChange();
}

void CompanionsContainerModel::selectedCompanionDidChange(const std::optional<AvatarCharacter>& old) {
  if (old == selectedCompanion_) return;
  if (onCompanionsPage() && services_.isCharactersGridPresented) {
    services_.isCharactersGridPresented->send(!selectedCompanion_.has_value());
  }
}

void CompanionsContainerModel::handleCharactersGridPresented(bool presented) {
  ZORB_ASSERT_UI_THREAD();
  if (presented == showCharacterSelection_) return;
  showCharacterSelection_ = presented;
  objectWillChange();
  if (!presented) {
    activateIfAllowed();
  } else {
    if (services_.clearLastCompanion) services_.clearLastCompanion();
    deactivate();
  }
}

void CompanionsContainerModel::handleSidebarLayout(SidebarLayout layout) {
  ZORB_ASSERT_UI_THREAD();
  if (services_.sidebars && services_.sidebars->overrideMainDetentID) return;
  if (layout == SidebarLayout::companions) {
    isActive_ = true;
    activateIfAllowed();
    if (services_.resignFirstResponder) services_.resignFirstResponder();
  } else {
    if (!onCompanionsPage()) {
      isActive_ = false;
      deactivate();
    }
    if (services_.isCharactersGridPresented) services_.isCharactersGridPresented->send(false);
  }
  objectWillChange();
}

void CompanionsContainerModel::activateIfAllowed() {
  ZORB_ASSERT_UI_THREAD();
  if (!isActive_) return;
  const bool skip = services_.skipGridOnFirstSession && services_.skipGridOnFirstSession();
  const bool seen = services_.hasSeenCompanion && services_.hasSeenCompanion();
  if (skip && !seen) return;
  if (isInitialized_) return;
  initializeCharacter();
  isInitialized_ = true;
  objectWillChange();
}

void CompanionsContainerModel::initializeCharacter() {
  ZORB_ASSERT_UI_THREAD();
  if (isCharacterInitialized_) return;
  syncSelectedCompanion();
  auto* grid = services_.isCharactersGridPresented;
  if (selectedCompanion_) {
    if (grid) grid->send(false);
  } else if (auto last = services_.lastCompanion ? services_.lastCompanion() : std::nullopt) {
    auto characters = services_.configuredCharacters ? services_.configuredCharacters() : std::nullopt;
    const AvatarCharacter* match = nullptr;
    if (characters) {
      for (const auto& c : *characters) {
        if (c.name == last->name) {
          match = &c;
          break;
        }
      }
    }
    if (match) {
      if (grid) grid->send(false);
      auto loading = services_.avatarBeingLoaded ? services_.avatarBeingLoaded() : std::nullopt;
      if (!loading || loading->id != match->id) {
        if (services_.lastScreenWasCompanionChat && services_.lastScreenWasCompanionChat()) {
          spawn(reopenChat(services_, match->id));
        } else {
          spawn(restartCall(services_, match->id));
        }
      }
    }
    // A stored companion that matches nothing configured leaves the grid as it was.
  } else if (grid) {
    grid->send(true);
  }
  isCharacterInitialized_ = true;
  objectWillChange();
}

void CompanionsContainerModel::deactivate() {
  ZORB_ASSERT_UI_THREAD();
  if (!isInitialized_) return;
  if (services_.lightHaptic) services_.lightHaptic();
  tearDownCharacter();
  if (selectedCompanion_ && services_.exitCompanionConversation) services_.exitCompanionConversation();
  isInitialized_ = false;
  objectWillChange();
}

void CompanionsContainerModel::tearDownCharacter() {
  ZORB_ASSERT_UI_THREAD();
  if (!isCharacterInitialized_) return;
  if (services_.closeAudioMode) services_.closeAudioMode(false);
  if (services_.tearDownCharacter) services_.tearDownCharacter();
  if (services_.sidebars) services_.sidebars->disableHorizontalPaging.send(false);
  isCharacterInitialized_ = false;
  objectWillChange();
}

void CompanionsContainerModel::toggleFullscreen() {
  ZORB_ASSERT_UI_THREAD();
  if (services_.isFittingModeEnabled && services_.isFittingModeEnabled()) return;
  if (!services_.isFullscreenModeEnabled) return;
  const bool fullscreen = !services_.isFullscreenModeEnabled->value();
  services_.isFullscreenModeEnabled->send(fullscreen);
  if (services_.sidebars) services_.sidebars->disableHorizontalPaging.send(fullscreen);
}

void CompanionsContainerModel::engineViewReadyChanged(bool ready) {
  ZORB_ASSERT_UI_THREAD();
  if (ready && services_.markCompanionSeen) services_.markCompanionSeen();
}

}  // namespace zorb::companions
