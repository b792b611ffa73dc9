// ConversationEdits: the named edits of the conversation store by local id:
// one change to one conversation, or to one message inside one conversation,
// made while a turn is sent, streamed and finished, and from the screens.
//
// Each edit goes through the list's primitives (ConversationList): the list
// is republished, the changed message announced on `messageChangedBuffer`
// and the selected conversation on `selectedConversationChangedBuffer`. A
// missing conversation or message is logged by the primitives and changes
// nothing; nothing is thrown. The chunk-reading edits store the payload
// kind's default when the chunk carries another payload.
//
// Threading: main loop only (checked in builds with checks on).
// Ownership: a part of the conversation store; the jobs it queues hold it
// weakly.
//
//   store.edits().setConversationTitle(localID, "Trip");
//   store.edits().setMessageLoadingState(localID, replyID, Message::State::LoadingState::uploadingFiles);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/message.h"
#include "app/models/response_chunk.h"
#include "app/models/zorb_card.h"

namespace zorb::chat {

class ConversationList;
class ResponseTasks;
class StoreContext;

class ConversationEdits : public std::enable_shared_from_this<ConversationEdits> {
 public:
  ConversationEdits(std::shared_ptr<const StoreContext> context, std::shared_ptr<ConversationList> list,
                    std::shared_ptr<ResponseTasks> tasks);

  ConversationEdits(const ConversationEdits&) = delete;
  ConversationEdits& operator=(const ConversationEdits&) = delete;

  // ---- Conversation edits ----

  // Republishes even when the change only reads.
  void updateConversation(const std::string& conversationLocalID,
                          const std::function<void(models::Conversation&)>& change);
  void touchConversation(const std::string& conversationLocalID);
  void setConversationTitle(const std::string& conversationLocalID, const std::string& title);
  void updateConversationID(const std::string& conversationLocalID, const std::string& conversationID);
  void markConversationAsAudio(const std::string& conversationLocalID);
  // Takes `oldMessage` out of the tree (when given), adds `newMessage` and
  // shows the tree's current trail; no message is announced.
  void replaceMessage(const std::string& conversationLocalID, const std::optional<models::Message>& oldMessage,
                      const models::Message& newMessage);
  // Adds the turn's user message and reply to the tree and shows the tree's
  // current trail.
  void addTurn(const std::string& conversationLocalID, const models::Message& user, const models::Message& reply);

  // ---- Message edits ----

  void updateMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                     std::function<void(models::Message&)> change);
  void setMessageLoadingState(const std::string& conversationLocalID, const std::string& messageLocalID,
                              models::Message::State::LoadingState loading);
  // A failed state is reported once: "reached message error: " at the error
  // level, "chat_message_error" (or "chat_message_client_error" for a
  // failure on the client's side), and two satisfaction points taken off.
  void setMessageState(const std::string& conversationLocalID, const std::string& messageLocalID,
                       models::Message::State state, const std::string& conversationID);
  void markMessageReasoningUnified(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessageBrontal(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessageFunctionCallModel(const std::string& conversationLocalID, const std::string& messageLocalID);
  void markMessagePartial(const std::string& conversationLocalID, const std::string& messageLocalID);
  // Stamps the first token now, also when it was stamped before.
  void markFirstTokenAppeared(const std::string& conversationLocalID, const std::string& messageLocalID);
  void setImageGenerationTargetAspectRatio(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           double ratio);
  void setImageGenerationTargetAspectRatio(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           double width, double height);
  void setMessageZorbCards(const std::string& conversationLocalID, const std::string& messageLocalID,
                           std::vector<models::ZorbCard> cards);
  void setMessageResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                            std::string responseID);
  void setMessageParentResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                                  std::string parentResponseID);
  // Sets the reply's server id; its first id also ends the conversation's
  // wait for a response.
  void setZorbMessageResponseID(const std::string& conversationLocalID, const std::string& messageLocalID,
                                std::string responseID);
  void clearMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID);
  void setMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID,
                        const models::ResponseChunk& chunk);
  void setMediaTypesFromUserResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                     const models::ResponseChunk& chunk);
  void setMediaTypesFromModelResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                      const models::ResponseChunk& chunk);
  void setModelFromModelResponse(const std::string& conversationLocalID, const std::string& messageLocalID,
                                 const models::ResponseChunk& chunk);
  void setMessageFollowUpSuggestions(const std::string& conversationLocalID, const std::string& messageLocalID,
                                     const models::ResponseChunk& chunk);
  // Keeps the first `lineCount` + 1 non-empty thinking lines and acknowledges
  // the guidance; nothing changes without thinking text.
  void applyGuidanceAcknowledgement(const std::string& conversationLocalID, const std::string& messageLocalID,
                                    std::int64_t lineCount);
  // Records the request sent for a turn on one of its messages.
  void setSentAddResponseRequest(const std::string& conversationLocalID, const std::string& messageLocalID,
                                 const models::AnyAddResponseRequest& request);

 private:
  void editMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                   const models::MessageChange& change);

  std::shared_ptr<const StoreContext> context_;
  std::shared_ptr<ConversationList> list_;
  std::shared_ptr<ResponseTasks> tasks_;
};

}  // namespace zorb::chat
