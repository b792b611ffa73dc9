// TurnEditor: editing a sent message. Beginning an edit puts the message's
// text, attachments and tools in the composer, stops the running reply and
// focuses the input; sending the edit cuts the shown trail back to the
// message's parent and sends the new version there as a sibling, through
// `TurnSender::sendMessage` with the event "chat_message_edited".
//
// Lives on the main loop: call it there (checked). The edit runs as the
// conversation's response task and holds the editor weakly until it starts.
//
//   editor->beginEditingMessage(message);
//   runtime::spawnDetached(loop, editor->editMessage(composer.composition(), message.localID));
#pragma once

#include <memory>
#include <string>

#include "app/chat/turn_services.h"
#include "app/models/composition.h"
#include "app/models/message.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

class TurnSender;
class TurnTasks;

class TurnEditor : public std::enable_shared_from_this<TurnEditor> {
 public:
  TurnEditor(TurnServices services, std::shared_ptr<TurnTasks> tasks, std::shared_ptr<TurnSender> sender);

  void beginEditingMessage(const models::Message& message);
  // Cancels the selected conversation's task, then registers the edit as its
  // new one and returns.
  runtime::Task<void> editMessage(models::Composition composition, std::string editingMessageLocalID);
  // The edit itself, in the conversation's task; an id that is not on the
  // shown trail, or a trail without an earlier turn, only logs.
  runtime::Task<Result<void>> performEdit(models::Composition composition, std::string editingMessageLocalID);

 private:
  static runtime::Task<Result<void>> taskBody(std::weak_ptr<TurnEditor> weak, models::Composition composition,
                                              std::string editingMessageLocalID);

  TurnServices services_;
  std::shared_ptr<TurnTasks> tasks_;
  std::shared_ptr<TurnSender> sender_;
};

}  // namespace zorb::chat
