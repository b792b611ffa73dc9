/*
 * Moves the trail on a copy of the selected conversation, puts the copy into the store's list,
 * then signals the screen in two steps, the second after 100 ms.
 */
#include "app/conversation/cells/switch_sibling.h"

#include <chrono>
#include <memory>
#include <vector>

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"

namespace zorb::conversation {

std::string switchSibling(chat::ChatViewModel& chat, const std::string& localID, bool forward) {
  std::shared_ptr<chat::ConversationsManager> store = chat.conversationsManager();
  chat::ConversationList& list = store->list();
  store->channels().announceTrailSwitch(localID);

  models::Conversation updated = list.selectedConversation();
  const std::string shown = updated.trailForSibling(localID, forward);

  std::vector<models::Conversation> conversations = *list.conversations().value();
  const std::string selectedID = list.selectedConversationLocalID().value();
  for (auto& c : conversations) {
    if (c.localID == selectedID) {
      c = updated;
      break;
    }
  }
  // Must precede resetChat, so that a listener rebuilding at once finds the new trail.
  list.replaceConversations(std::move(conversations));
  chat.chatConversationManager().resetChat.send(std::monostate{});

  std::weak_ptr<chat::ChatViewModel> weakChat = chat.weak_from_this();
  chat.loop().asyncAfter(std::chrono::milliseconds(100), [weakChat, store, shown] {
    if (auto c = weakChat.lock()) c->chatConversationManager().switchedBranchToMessage.send(shown);
    // The selection is read again here, so a change made during the delay is respected. This runs
    // even when the chat is gone.
    store->list().announceSelectedConversation(store->list().selectedConversation());
  });
  return shown;
}

}  // namespace zorb::conversation
