/*
 * Turns a tapped suggestion into a message and sends it. sendFollowUp copies the composer's state,
 * logs the tap, lets followUpComposition adjust the copy, signals the coming send and then starts
 * it without waiting for the outcome.
 */
#include "app/conversation/cells/reply/send_follow_up.h"

#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::conversation {

models::Composition followUpComposition(chat::ChatViewModel& chat, const models::FollowUpSuggestion& suggestion,
                                        models::Composition composition) {
  using Capability = models::Composition::Properties::Capability;
  const std::string type = models::followUpType(suggestion);
  // Ordinary suggestions replace only the text, so a capability already chosen in the composer
  // stays in force.
  if (type != "THINK_HARDER" && type != "PLUMBEX") {
    composition.text = models::followUpLabel(suggestion);
    return composition;
  }
  const auto messages = chat.conversationsManager()->list().selectedConversation().messages;
  if (messages.size() >= 2) {
    // With question, answer, question, answer the size is 4 and index 2 is the latest question. If
    // that turn is not the user's, or there are fewer than two, the composer's own text is kept
    // and the capability is still set.
    const models::Message& previous = messages[messages.size() - 2];
    if (previous.sender == models::Sender::user) composition.text = previous.message;
  }
  composition.properties.capability = type == "PLUMBEX" ? Capability::plumbex : Capability::think;
  return composition;
}

void sendFollowUp(chat::ChatViewModel& chat, const models::FollowUpSuggestion& suggestion) {
  // Held by value, so nothing that listeners of the signal below do to the composer can change
  // what is sent. Without a composition manager it starts out empty.
  models::Composition composition =
      chat.compositionManager() ? chat.compositionManager()->composition() : models::Composition{};
  foundation::Json properties = foundation::Json::object();
  properties["follow_up_type"] = models::followUpType(suggestion);
  properties["text"] = models::followUpLabel(suggestion);
  chat.host().logEvent("chat_follow_ups_pressed", properties, telemetry::allTrackers());
  composition = followUpComposition(chat, suggestion, std::move(composition));
  chat.willSendComposition().send(std::monostate{});
  runtime::spawnDetached(chat.loop(), chat.sendComposition(std::move(composition), std::nullopt));
}

}  // namespace zorb::conversation
