#include "app/shell/main/main_view_model.h"

#include <chrono>

#include "app/shell/managers/user_settings.h"
#include "platform/runtime/task_handle.h"

namespace zorb::shell {

using appui::SidebarLayout;

namespace {
constexpr auto kSelectionThrottle = std::chrono::milliseconds(100);
}  // namespace

std::shared_ptr<MainViewModel> MainViewModel::create(MainViewModelDependencies dependencies) {
  std::shared_ptr<MainViewModel> model(new MainViewModel(std::move(dependencies)));
  model->subscribe();
  return model;
}

MainViewModel::MainViewModel(MainViewModelDependencies dependencies) : deps_(std::move(dependencies)) {
  // Companions exist when the user has not switched them off.
  enableAvatars_.send(deps_.userManager && deps_.userManager->get(settings::enableCharacters));
}

MainViewModel::~MainViewModel() = default;

void MainViewModel::log(std::string_view line, telemetry::LogLevel level) const {
  if (deps_.log) deps_.log(line, level);
}

void MainViewModel::event(const std::string& name, const foundation::Json& properties) const {
  if (deps_.event) deps_.event(name, properties);
}

void MainViewModel::setEnableAvatars(bool enabled) {
  if (enabled == enableAvatars_.value()) return;
  enableAvatars_.send(enabled);
  if (deps_.requestReload) deps_.requestReload();
}

void MainViewModel::subscribe() {
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  auto& loop = *deps_.loop;
  if (auto store = deps_.conversationsManager) {
    cancellables_.push_back(store->selectedConversationFromSidebarChanged().sink([weak](const models::Conversation& c) {
      if (auto self = weak.lock()) self->handleSidebarConversationSelection(c);
    }));
    cancellables_.push_back(store->list().selectedConversationLocalID().throttle(kSelectionThrottle, loop, true).sink(
        [weak](const std::string& localID) {
          if (auto self = weak.lock()) self->rememberSelectedConversation(localID);
        }));
  }
  if (auto users = deps_.userManager) {
    cancellables_.push_back(users->didSetBirthYear.sink([weak](const std::optional<int>&) {
      if (auto self = weak.lock()) self->handleBirthYearSet();
    }));
  }
  cancellables_.push_back(sidebarsManager->isSidebarShown.removeDuplicates().sink([weak](SidebarLayout layout) {
    if (auto self = weak.lock()) self->handleSidebarLayoutChange(layout);
  }));
  if (auto store = deps_.conversationsManager) {
    cancellables_.push_back(
        store->switchedToNewConversation().throttle(kSelectionThrottle, loop, true).sink([weak](const models::Conversation&) {
          if (auto self = weak.lock()) self->sidebarsManager->disableHorizontalPaging.send(false);
        }));
  }
  if (deps_.voiceManager && deps_.conversationsManager) {
    auto* voice = deps_.voiceManager;
    VoiceTranscriptMirrorDependencies m;
    m.loop = deps_.loop;
    m.conversationsManager = deps_.conversationsManager;
    m.voiceConversationID = [voice] { return voice->conversationId; };
    m.isVoicePresented = [weak] {
      auto self = weak.lock();
      return self && self->isVoicePresented.value();
    };
    m.selectedModel = [users = deps_.userManager]() -> std::optional<models::ZorbLanguageModel> {
      if (!users) return std::nullopt;
      return users->resolveSelectedModel();
    };
    m.sentUserMessage = deps_.sentUserMessage;
    mirror_ = std::make_unique<VoiceTranscriptMirror>(std::move(m));
    mirror_->subscribe(voice->sentUserMessagePublisher, voice->removeUserMessagePublisher,
                       voice->receivedZorbMessagePublisher);
  }
  cancellables_.push_back(sidebarsManager->disableHorizontalPaging.sink([weak](bool disabled) {
    if (auto self = weak.lock()) self->horizontalPagerManager->isScrollDisabled = disabled;
  }));
}

bool MainViewModel::isFriendConversation(const std::string& conversationID) const {
  if (!deps_.userManager) return false;
  for (const auto& friendConversation : deps_.userManager->get(settings::friendsConversations)) {
    if (friendConversation.conversationID == conversationID) return true;
  }
  return false;
}

void MainViewModel::handleSidebarConversationSelection(const models::Conversation&) {
  sidebarsManager->disableHorizontalPaging.send(false);
}

void MainViewModel::rememberSelectedConversation(const std::string& localID) {
  sidebarsManager->disableHorizontalPaging.send(false);
  if (deps_.isTemporaryChat && deps_.isTemporaryChat()) return;
  if (sidebarsManager->isSidebarShown.value() != SidebarLayout::none) return;
  if (!deps_.conversationsManager) return;
  auto conversation = deps_.conversationsManager->list().conversation(localID);
  if (!conversation) {
    lastConversationId.reset();
    return;
  }
  // Companion conversations are never remembered.
  if (conversation->conversationID && !isFriendConversation(*conversation->conversationID)) {
    lastConversationId = conversation->conversationID;
  }
}

void MainViewModel::handleSidebarLayoutChange(SidebarLayout layout) {
  if (layout == SidebarLayout::companions) return;
  if (sidebarsManager->overrideMainDetentID && layout != SidebarLayout::left) return;
  if (layout == SidebarLayout::left || layout == SidebarLayout::lumora) {
    if (isFullscreenModeEnabled.value()) {
      isFullscreenModeEnabled.send(false);
      sidebarsManager->disableHorizontalPaging.send(false);
    }
    return;
  }
  // Back on the chat page: restore the remembered conversation.
  auto store = deps_.conversationsManager;
  if (!store) return;
  if (lastConversationId && *lastConversationId == store->list().selectedConversationLocalID().value()) return;
  if (!lastConversationId) {
    store->startNewConversation();
    return;
  }
  std::weak_ptr<MainViewModel> weak = weak_from_this();
  std::string id = *lastConversationId;
  deps_.loop->async([weak, id] {
    if (auto self = weak.lock()) runtime::spawnDetached(self->loop(), self->openConversation(id));
  });
}

runtime::Task<void> MainViewModel::openConversation(std::string conversationID) {
  auto store = deps_.conversationsManager;
  if (!store) co_return;
  const auto selected = store->list().selectedConversation();
  if (selected.conversationID && *selected.conversationID == conversationID) co_return;
  // A failed load is logged by the store; the selection stays.
  auto loaded = co_await store->loadConversation(conversationID);
  if (!loaded) co_return;
  for (const auto& c : *store->list().conversations().value()) {
    if (c.conversationID == conversationID) {
      store->list().select(c.localID);
      co_return;
    }
  }
}

}  // namespace zorb::shell
