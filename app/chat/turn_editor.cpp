/*
 * Edits a sent message in two stages. `beginEditingMessage` loads the message into the composer;
 * later `editMessage` waits for the running task to be cancelled and registers a new one, whose
 * body runs `performEdit`. That step finds the message on the shown trail, cuts the trail back to
 * its parent and hands a filled `TurnContext` to the sender. The selection is read from the store
 * at each stage, not carried over from the start of the edit.
 */
#include "app/chat/turn_editor.h"

#include "app/chat/chat_view_model_host.h"
#include "app/chat/chat_composition_manager.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/turn_sender.h"
#include "app/chat/turn_tasks.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

TurnEditor::TurnEditor(TurnServices services, std::shared_ptr<TurnTasks> tasks, std::shared_ptr<TurnSender> sender)
    : services_(std::move(services)), tasks_(std::move(tasks)), sender_(std::move(sender)) {}

void TurnEditor::beginEditingMessage(const models::Message& message) {
  auto& loop = services_.loop;
  loop.assertCurrent();
  auto& composer = *services_.composer;
  composer.editingMessageLocalID().send(message.localID);
  // A local copy: changes to it reach the composer only through `setComposition`, which is why
  // that is called again once the attachments and tools are filled in.
  auto composition = composer.composition();
  composition.text = message.message;
  composer.setComposition(composition);
  composer.updateText(message.message);
  composition.attachments = message.messageAttachments;
  // A message without properties resets the overrides to their defaults, so tools chosen for an
  // earlier draft don't leak into the edit.
  composition.properties.toolOverrides =
      message.properties ? message.properties->toolOverrides : models::ToolOverrides();
  composer.setComposition(std::move(composition));
  services_.host.addAttachments(message.messageAttachments);
  runtime::spawnDetached(loop, tasks_->cancelSelectedConversationTask());
  // The delayed call holds the editor weakly: if the editor is gone after 150 ms, nothing is
  // focused.
  std::weak_ptr<TurnEditor> weak = weak_from_this();
  loop.asyncAfter(std::chrono::milliseconds(150), [weak] {
    if (auto self = weak.lock()) self->services_.composer->becomeFirstResponder(true);
  });
}

runtime::Task<Result<void>> TurnEditor::taskBody(std::weak_ptr<TurnEditor> weak, models::Composition composition,
                                                 std::string editingMessageLocalID) {
  // From here the strong pointer keeps the editor alive until the edit ends. An editor that is
  // already gone counts as success, not as an error.
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto edited = co_await self->performEdit(std::move(composition), std::move(editingMessageLocalID));
  if (!edited) self->services_.host.log("Edit error: " + edited.error().describe(), LogLevel::error);
  co_return edited;
}

runtime::Task<void> TurnEditor::editMessage(models::Composition composition, std::string editingMessageLocalID) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  // Awaited before the new task is registered, so that the cancellation hits the old reply and not
  // this edit.
  co_await tasks_->cancelSelectedConversationTask();
  std::weak_ptr<TurnEditor> weak = self;
  auto& store = *services_.store;
  store.tasks().startGeneratingTask(store.list().selectedConversationLocalID().value(),
                                    [weak, composition = std::move(composition), editingMessageLocalID]() {
                                      // The captures are copied into the coroutine's own
                                      // parameters, so the running task does not depend on the
                                      // lambda staying alive.
                                      return taskBody(weak, composition, editingMessageLocalID);
                                    });
}

runtime::Task<Result<void>> TurnEditor::performEdit(models::Composition composition,
                                                    std::string editingMessageLocalID) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  auto& host = services_.host;
  auto& store = *services_.store;
  // A snapshot: `messages` refers into this copy, so changes to the store's list don't disturb the
  // search or the parent lookup.
  auto conversation = store.list().selectedConversation();
  const auto& messages = conversation.messages;
  if (messages.size() < 2) {
    host.log("Not enough messages to edit: " + std::to_string(messages.size()), LogLevel::error);
    co_return Result<void>();
  }
  // The size serves as the "not found" mark, since no valid index equals it.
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
    host.log("Edit message failed: editingMessageLocalID " + editingMessageLocalID +
                 " did not exist in the current trail " + trail,
             LogLevel::error);
    co_return Result<void>();
  }
  // On a trail u1, r1, u2, r2, editing u2 gives index 2 and parent r1, so the new version becomes
  // a sibling of u2. Editing u1 leaves both ids empty: the new version has no parent.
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
  co_return co_await sender_->sendMessage(std::move(turn));
}

}  // namespace zorb::chat
