// ChatViewModel: editing a sent message.
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

void ChatViewModel::beginEditingMessage(const models::Message& message) {
  loop_.assertCurrent();
  compositionManager->editingMessageLocalID().send(message.localID);
  auto composition = compositionManager->composition();
  composition.text = message.message;
  compositionManager->setComposition(composition);
  compositionManager->updateText(message.message);
  composition.attachments = message.messageAttachments;
  composition.properties.toolOverrides =
      message.properties ? message.properties->toolOverrides : models::ToolOverrides();
  compositionManager->setComposition(std::move(composition));
  host_.addAttachments(message.messageAttachments);
  runtime::spawnDetached(loop_, cancelSelectedConversationTask());
  std::weak_ptr<ChatViewModel> weak = weak_from_this();
  loop_.asyncAfter(std::chrono::milliseconds(150), [weak] {
    if (auto self = weak.lock()) self->compositionManager->becomeFirstResponder(true);
  });
}

namespace {

runtime::Task<Result<void>> editTaskBody(std::weak_ptr<ChatViewModel> weak, models::Composition composition,
                                         std::string editingMessageLocalID) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto edited = co_await self->performEdit(std::move(composition), std::move(editingMessageLocalID));
  if (!edited) self->host().log("Edit error: " + edited.error().describe(), LogLevel::error);
  co_return edited;
}

}  // namespace

runtime::Task<void> ChatViewModel::editMessage(models::Composition composition, std::string editingMessageLocalID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  co_await cancelSelectedConversationTask();
  std::weak_ptr<ChatViewModel> weak = self;
  conversationsManager->tasks().startGeneratingTask(
      conversationsManager->list().selectedConversationLocalID().value(),
      [weak, composition = std::move(composition), editingMessageLocalID]() {
        return editTaskBody(weak, composition, editingMessageLocalID);
      });
}

runtime::Task<Result<void>> ChatViewModel::performEdit(models::Composition composition,
                                                       std::string editingMessageLocalID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  auto& store = *conversationsManager;
  auto conversation = store.list().selectedConversation();
  const auto& messages = conversation.messages;
  if (messages.size() < 2) {
    log("Not enough messages to edit: " + std::to_string(messages.size()), LogLevel::error);
    co_return Result<void>();
  }
  std::size_t index = messages.size();
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (messages[i].localID == editingMessageLocalID) {
      index = i;
      break;
    }
  }
  if (index == messages.size()) {
    std::string trail;
    for (const auto& m : messages) trail += (trail.empty() ? "" : ",") + m.localID;
    log("Edit message failed: editingMessageLocalID " + editingMessageLocalID +
            " did not exist in the current trail " + trail,
        LogLevel::error);
    co_return Result<void>();
  }
  std::string parentLocalID;
  std::string parentResponseID;
  if (index > 0) {
    parentLocalID = messages[index - 1].localID;
    parentResponseID = messages[index - 1].responseID.value_or("");
  }
  // The new version goes under the same parent: the shown trail is cut back
  // to it first.
  store.list().showTrailTo(store.list().selectedConversationLocalID().value(), parentLocalID);

  TurnContext turn;
  turn.conversationLocalID = store.list().selectedConversation().localID;
  turn.composition = std::move(composition);
  turn.parentLocalID = parentLocalID;
  turn.parentResponseID = parentResponseID;
  turn.companionID = store.list().selectedCompanionID().value();
  turn.event = "chat_message_edited";
  co_return co_await sendMessage(std::move(turn));
}

}  // namespace zorb::chat
