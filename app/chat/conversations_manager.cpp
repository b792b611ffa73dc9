// The conversation store: making its parts, and resetting it.
#include "app/chat/conversations_manager.h"

#include <utility>

#include "platform/foundation/uuid.h"

namespace zorb::chat {

using models::Conversation;

std::shared_ptr<ConversationsManager> ConversationsManager::create(runtime::MainLoop& loop, BackendProvider backend,
                                                                   ChatStoreServices services) {
  // `make_shared` can't reach the private constructor, hence the plain `new`; shared ownership
  // from the start is what lets `weak_from_this` work.
  return std::shared_ptr<ConversationsManager>(new ConversationsManager(loop, std::move(backend), std::move(services)));
}

// Members initialize in the header's declaration order, which must keep `context_` first, then
// `list_`, then `tasks_`: each later part is handed the earlier pointers.
ConversationsManager::ConversationsManager(runtime::MainLoop& loop, BackendProvider backend,
                                           ChatStoreServices services)
    : id(foundation::Uuid::random().uuidString()),
      context_(std::make_shared<const StoreContext>(loop, std::move(backend), std::move(services))),
      list_(std::make_shared<ConversationList>(context_)),
      tasks_(std::make_shared<ResponseTasks>(context_, list_)),
      edits_(std::make_shared<ConversationEdits>(context_, list_, tasks_)),
      history_(std::make_shared<ConversationHistory>(context_, list_)),
      channels_(std::make_shared<StoreChannels>(context_)) {}

ConversationsManager::~ConversationsManager() = default;

void ConversationsManager::reset() {
  context_->assertOnLoop();
  Conversation fresh = context_->makeEmptyConversation();
  // The list is replaced before the selection moves, so the new id is already listed when
  // selected; the braces copy `fresh`, leaving it intact for the sends below.
  list_->replaceConversations({fresh});
  history_->restartPaging();
  list_->select(fresh.localID);
  switchedToNewConversation_.send(fresh);
  list_->announceSelectedConversation(fresh);
  tasks_->cancelAll();
}

// Only the local id is selected; `conversation` itself is announced as passed and is not added to
// the list here.
void ConversationsManager::select(const Conversation& conversation) {
  list_->select(conversation.localID);
  list_->announceSelectedConversation(conversation);
}

}  // namespace zorb::chat
