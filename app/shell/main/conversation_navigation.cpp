#include "app/shell/main/conversation_navigation.h"

#include "app/voice/session/voice_manager.h"

namespace zorb::shell {

using appui::SidebarLayout;

ConversationNavigation::ConversationNavigation(const MainContext& context, MainPresentation& presentation,
                                               MainVoiceMode& voiceMode, SidebarsManager& sidebars)
    : context_(context), presentation_(presentation), voiceMode_(voiceMode), sidebars_(sidebars) {}

void ConversationNavigation::handleSidebarConversationSelection(const models::Conversation& conversation) {
  context_.loop().assertCurrent();
  auto* voice = voiceMode_.voiceManagerIfMade();
  if (voice && voice->isActiveSession() && conversation.conversationID != voice->conversationId()) {
    if (voice->conversationId() && context_.isFriendConversation(*voice->conversationId())) {
      // A companion call does not move to another conversation: it ends.
      voiceMode_.closeAudioMode(false);
    } else {
      context_.async([this] { voiceMode_.startNewAudioConversation(voice::VoiceModeEntryPoint::changedConversation); });
    }
  }
  sidebars_.disableHorizontalPaging.send(false);
}

void ConversationNavigation::rememberSelectedConversation(const std::string& localID) {
  context_.loop().assertCurrent();
  const auto& deps = context_.deps();
  sidebars_.disableHorizontalPaging.send(false);
  if (deps.isTemporaryChat && deps.isTemporaryChat()) return;
  if (sidebars_.isSidebarShown.value() != SidebarLayout::none) return;
  if (!deps.conversationsManager) return;
  auto conversation = deps.conversationsManager->list().conversation(localID);
  if (!conversation) {
    setLastConversationId(std::nullopt);
    return;
  }
  // Companion conversations are never remembered.
  if (conversation->conversationID && !context_.isFriendConversation(*conversation->conversationID)) {
    setLastConversationId(conversation->conversationID);
  }
}

std::optional<std::string> ConversationNavigation::lastConversationId() const {
  const auto& users = context_.deps().userManager;
  return users ? users->lastConversationId : std::nullopt;
}

void ConversationNavigation::setLastConversationId(std::optional<std::string> conversationID) {
  if (const auto& users = context_.deps().userManager) users->lastConversationId = std::move(conversationID);
}

void ConversationNavigation::handleSidebarLayoutChange(SidebarLayout layout) {
  context_.loop().assertCurrent();
  if (layout == SidebarLayout::companions) return;
  if (sidebars_.overrideMainDetentID && layout != SidebarLayout::left) return;
  if (layout == SidebarLayout::left || layout == SidebarLayout::lumora) {
    if (presentation_.isFullscreenModeEnabled().value()) {
      presentation_.isFullscreenModeEnabled().send(false);
      sidebars_.disableHorizontalPaging.send(false);
    }
    return;
  }
  // Back on the chat page: restore the remembered conversation.
  auto store = context_.deps().conversationsManager;
  if (!store) return;
  // A conversation created on the chat page is remembered when the server
  // names it, after its selection was made.
  const std::optional<std::string> last = lastConversationId();
  if (last && *last == store->list().selectedConversationLocalID().value()) return;
  if (!last) {
    store->startNewConversation();
    return;
  }
  context_.async([this, id = *last] { runtime::spawnDetached(context_.loop(), openConversation(id)); });
}

runtime::Task<void> ConversationNavigation::openConversation(std::string conversationID) {
  context_.loop().assertCurrent();
  co_await switchToConversation(std::move(conversationID), std::nullopt);
}

runtime::Task<void> ConversationNavigation::switchToConversation(std::string conversationID,
                                                                 std::optional<std::string>) {
  context_.loop().assertCurrent();
  auto owner = context_.retainOwner();
  auto store = context_.deps().conversationsManager;
  if (!store) co_return;
  const auto selected = store->list().selectedConversation();
  if (selected.conversationID && *selected.conversationID == conversationID) co_return;
  if (opening_ == conversationID) co_return;
  voiceMode_.finishVoiceConversation(false);
  // Cleared however the switch ends, also when its task is dropped.
  struct Opening {
    std::optional<std::string>& slot;
    std::string id;
    ~Opening() {
      if (slot == id) slot.reset();
    }
  } opening{opening_, conversationID};
  opening_ = conversationID;
  // A failed load is logged by the store; the selection stays.
  auto loaded = co_await store->loadConversation(conversationID);
  if (!loaded) co_return;
  // Selected and announced, as the store's own openings do: the transcript
  // and the other screens follow the announcement, not the selected id.
  if (auto listed = store->list().conversationWithServerID(conversationID)) {
    store->list().select(listed->localID);
    store->list().announceSelectedConversation(*listed);
  }
}

void ConversationNavigation::leaveCompanionMode() {
  auto store = context_.deps().conversationsManager;
  if (!store) return;
  // The new conversation must not replace the remembered one.
  const auto remembered = lastConversationId();
  store->list().selectCompanion(std::nullopt);
  store->channels().askToPrepareForNewConversation();
  store->startNewConversation();
  if (context_.deps().endTemporaryChat) context_.deps().endTemporaryChat();
  if (remembered) setLastConversationId(remembered);
}

}  // namespace zorb::shell
