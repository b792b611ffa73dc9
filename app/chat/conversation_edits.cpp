/*
 * Translates each named edit into a lambda or a change object and passes it to the conversation
 * list, which applies it to the target named by local id. Edits of a whole conversation hand over
 * a lambda directly; edits of one message build a models::MessageChange and go through
 * editMessage. Two of the message changes also carry a callback: a new state reports its failure
 * to the log and analytics, and a reply's server id ends the wait kept in the response tasks.
 * Every edit first checks that it runs on the main loop.
 */
#include "app/chat/conversation_edits.h"

#include <utility>

#include "app/chat/conversation_list.h"
#include "app/chat/response_chunk_stream.h"
#include "app/chat/response_tasks.h"
#include "app/chat/store_context.h"
#include "app/models/message_changes.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using models::MessageChanges::custom;

namespace {

// The readable one-line text of a reply's failure, for the log and events.
std::string readableText(const Error& error) { return error.message().empty() ? error.describe() : error.message(); }

// Failures on the client's side (no connection, the call cut off here) rather
// than the server's.
bool isConnectionFailure(const Error& error) { return error.domain() == kConnectionErrorDomain; }

}  // namespace

// Has to be owned by a shared_ptr: setMessageState and setZorbMessageResponseID take
// weak_from_this, and without an owner their callbacks would find nothing to lock, so failures
// would go unreported and the waiting entry would stay.
ConversationEdits::ConversationEdits(std::shared_ptr<const StoreContext> context,
                                     std::shared_ptr<ConversationList> list, std::shared_ptr<ResponseTasks> tasks)
    : context_(std::move(context)), list_(std::move(list)), tasks_(std::move(tasks)) {}

// The one way from the message edits to the list. The callers build the change as a temporary,
// which lives until this call returns.
void ConversationEdits::editMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                                    const models::MessageChange& change) {
  context_->assertOnLoop();
  list_->applyMessageChange(conversationLocalID, messageLocalID, change);
}

// ---- Conversation edits ----

void ConversationEdits::updateConversation(const std::string& conversationLocalID,
                                              const std::function<void(Conversation&)>& change) {
  context_->assertOnLoop();
  list_->applyConversationChange(conversationLocalID, change);
}

void ConversationEdits::touchConversation(const std::string& conversationLocalID) {
  context_->assertOnLoop();
  // Read once before the edit and captured by value, so the stored time is that of the call.
  const models::Date time = context_->now();
  list_->applyConversationChange(conversationLocalID, [time](Conversation& c) { c.modifyTime = time; });
}

void ConversationEdits::setConversationTitle(const std::string& conversationLocalID, const std::string& title) {
  context_->assertOnLoop();
  // The title is captured by reference, which relies on the list running the lambda before this
  // call returns; a deferred run would need a copy.
  list_->applyConversationChange(conversationLocalID, [&title](Conversation& c) { c.title = title; });
}

void ConversationEdits::updateConversationID(const std::string& conversationLocalID,
                                                const std::string& conversationID) {
  context_->assertOnLoop();
  // The lookup stays on the local id and just conversationID changes, so callers holding the local
  // id keep reaching the conversation after this edit.
  list_->applyConversationChange(conversationLocalID,
                                 [&conversationID](Conversation& c) { c.conversationID = conversationID; });
}

void ConversationEdits::markConversationAsAudio(const std::string& conversationLocalID) {
  context_->assertOnLoop();
  // Assigns the whole list, so other media types recorded earlier are dropped.
  list_->applyConversationChange(conversationLocalID, [](Conversation& c) { c.mediaTypes = {"audio"}; });
}

void ConversationEdits::replaceMessage(const std::string& conversationLocalID,
                                          const std::optional<Message>& oldMessage, const Message& newMessage) {
  context_->assertOnLoop();
  list_->applyConversationChange(conversationLocalID, [&](Conversation& c) {
    // Removal comes before the addition: if both messages share a local id, removing afterwards
    // would take out the new one. Without an oldMessage this is a plain addition.
    if (oldMessage) c.messageTree.remove(oldMessage->localID);
    c.messageTree.add(newMessage);
    // The flat list of messages does not follow the tree by itself, so replaceMessage and addTurn
    // both end by taking the current trail again.
    c.messages = c.messageTree.currentTrail();
  });
}

void ConversationEdits::addTurn(const std::string& conversationLocalID, const Message& user, const Message& reply) {
  context_->assertOnLoop();
  // Both messages go in within one change, so this edit does not publish the user message without
  // its reply.
  list_->applyConversationChange(conversationLocalID, [&](Conversation& c) {
    c.messageTree.add(user);
    c.messageTree.add(reply);
    c.messages = c.messageTree.currentTrail();
  });
}

// ---- Message edits ----

void ConversationEdits::updateMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                                         std::function<void(Message&)> change) {
  context_->assertOnLoop();
  // Wrapping the free-form function with custom sends it down the same path as the named edits.
  editMessage(conversationLocalID, messageLocalID, custom(std::move(change)));
}

void ConversationEdits::setMessageLoadingState(const std::string& conversationLocalID,
                                                  const std::string& messageLocalID,
                                                  Message::State::LoadingState loading) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setLoadingState(loading));
}

void ConversationEdits::setMessageState(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           Message::State state, const std::string& conversationID) {
  context_->assertOnLoop();
  // A failure is reported once: the log line, one error event, and two
  // satisfaction points taken off once the main loop turns.
  auto reportFailure = [weak = weak_from_this(), conversationID](Message& message) {
    auto edits = weak.lock();
    const Error* error = message.state.error();
    // A state without an error ends here, so the same callback can go along with every new state.
    if (!edits || !error) return;
    const auto& context = *edits->context_;
    // The log gets the error's message, or describe() when that is empty; the event below gets
    // describe() in both cases.
    context.log("reached message error: " + readableText(*error), telemetry::LogLevel::error);
    telemetry::AnalyticsProperties properties{
        {"error", telemetry::AnalyticsValue(error->describe())},
        {"conversationId", telemetry::AnalyticsValue(conversationID)},
    };
    // The error's domain picks the event: kConnectionErrorDomain gives
    // "chat_message_client_error", any other domain "chat_message_error".
    context.logEvent(isConnectionFailure(*error) ? "chat_message_client_error" : "chat_message_error", std::nullopt,
                     properties, telemetry::allTrackers());
    // The points wait for a later turn of the loop, so the service's code does not run inside the
    // edit. This object may be gone by then, hence the second lock.
    context.loop().async([weak] {
      auto alive = weak.lock();
      // The service is optional; without it the points are skipped, while the log line and the
      // event have already gone out.
      if (alive && alive->context_->services().addUserSatisfactionPoints) {
        alive->context_->services().addUserSatisfactionPoints(-2);
      }
    });
  };
  editMessage(conversationLocalID, messageLocalID,
                     models::MessageChanges::setState(std::move(state), std::move(reportFailure)));
}

void ConversationEdits::markMessageReasoningUnified(const std::string& conversationLocalID,
                                                       const std::string& messageLocalID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::markReasoningUnified());
}

void ConversationEdits::markMessageBrontal(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::markBrontal());
}

void ConversationEdits::markMessageFunctionCallModel(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::markFunctionCallModel());
}

void ConversationEdits::markMessagePartial(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::markPartial());
}

void ConversationEdits::markFirstTokenAppeared(const std::string& conversationLocalID,
                                                  const std::string& messageLocalID) {
  context_->assertOnLoop();
  // The time is taken here, when the change is built, not inside it.
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::stampFirstToken(context_->now()));
}

void ConversationEdits::setImageGenerationTargetAspectRatio(const std::string& conversationLocalID,
                                                               const std::string& messageLocalID, double ratio) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setAspectRatio(ratio));
}

void ConversationEdits::setImageGenerationTargetAspectRatio(const std::string& conversationLocalID,
                                                               const std::string& messageLocalID, double width,
                                                               double height) {
  context_->assertOnLoop();
  // The division is left to the change; the overload above takes a ready ratio.
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setAspectRatio(width, height));
}

void ConversationEdits::setMessageZorbCards(const std::string& conversationLocalID,
                                               const std::string& messageLocalID,
                                               std::vector<models::ZorbCard> cards) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setCards(std::move(cards)));
}

void ConversationEdits::setMessageResponseID(const std::string& conversationLocalID,
                                                const std::string& messageLocalID, std::string responseID) {
  context_->assertOnLoop();
  // Stores the id without touching the response tasks, so the conversation goes on waiting for its
  // response; setZorbMessageResponseID is the edit that ends the wait.
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setResponseID(std::move(responseID)));
}

void ConversationEdits::setMessageParentResponseID(const std::string& conversationLocalID,
                                                      const std::string& messageLocalID,
                                                      std::string parentResponseID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID,
                     models::MessageChanges::setParentResponseID(std::move(parentResponseID)));
}

void ConversationEdits::setZorbMessageResponseID(const std::string& conversationLocalID,
                                                    const std::string& messageLocalID, std::string responseID) {
  context_->assertOnLoop();
  // The reply's first server id ends the conversation's wait for a response.
  auto removeWaiting = [weak = weak_from_this(), conversationLocalID] {
    if (auto edits = weak.lock()) edits->tasks_->removeWaitingConversationLocalID(conversationLocalID);
  };
  // The change decides whether removeWaiting runs, so the wait ends as part of the edit. The
  // lambda holds its own copy of conversationLocalID and does not depend on the caller's string.
  editMessage(conversationLocalID, messageLocalID,
                     models::MessageChanges::setResponseIDFromRecord(std::move(responseID), std::move(removeWaiting)));
}

void ConversationEdits::clearMessageSurvey(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::clearSurvey());
}

void ConversationEdits::setMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID,
                                            const models::ResponseChunk& chunk) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setSurvey(chunk));
}

void ConversationEdits::setMediaTypesFromUserResponse(const std::string& conversationLocalID,
                                                         const std::string& messageLocalID,
                                                         const models::ResponseChunk& chunk) {
  context_->assertOnLoop();
  // This edit and the next differ in which response they read from the chunk, the user's here and
  // the model's there. Swapping them would look for the wrong payload and store a default instead
  // of the media types received.
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setMediaTypesFromUserResponse(chunk));
}

void ConversationEdits::setMediaTypesFromModelResponse(const std::string& conversationLocalID,
                                                          const std::string& messageLocalID,
                                                          const models::ResponseChunk& chunk) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID,
                     models::MessageChanges::setMediaTypesFromModelResponse(chunk));
}

void ConversationEdits::setModelFromModelResponse(const std::string& conversationLocalID,
                                                     const std::string& messageLocalID,
                                                     const models::ResponseChunk& chunk) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setModel(chunk));
}

void ConversationEdits::setMessageFollowUpSuggestions(const std::string& conversationLocalID,
                                                         const std::string& messageLocalID,
                                                         const models::ResponseChunk& chunk) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::setFollowUpSuggestions(chunk));
}

// The count works as the zero-based index of the last line to keep: 0 keeps one line and 4 keeps
// five. The chat view model passes a paragraph's index here when a trace is resampled from it.
void ConversationEdits::applyGuidanceAcknowledgement(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID, std::int64_t lineCount) {
  context_->assertOnLoop();
  editMessage(conversationLocalID, messageLocalID, models::MessageChanges::acknowledgeGuidance(lineCount));
}


void ConversationEdits::setSentAddResponseRequest(const std::string& conversationLocalID,
                                                  const std::string& messageLocalID,
                                                  const models::AnyAddResponseRequest& request) {
  context_->assertOnLoop();
  // Just the tool overrides and the message are taken from the request; nothing else of it is
  // passed to the change.
  editMessage(conversationLocalID, messageLocalID,
              models::MessageChanges::recordSentRequest(request.toolOverrides, request.message));
}

}  // namespace zorb::chat
