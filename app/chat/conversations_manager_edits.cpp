// The in-place edits of the conversation store addressed by local ids: one
// change to one conversation, or to one message inside one conversation,
// applied through the store's two edit primitives, which republish the list,
// announce the changed message on `messageChangedBuffer` and the selected
// conversation on `selectedConversationChangedBuffer`.
//
// Every edit runs on the main loop and returns nothing: a missing
// conversation or message is logged by the primitives and changes nothing.

#include <utility>

#include "app/chat/conversations_manager.h"
#include "app/chat/response_chunk_stream.h"
#include "app/models/message_changes.h"
#include "zorb_api/chat.pb.h"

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

// ---- Conversation edits ----

void ConversationsManager::updateConversation(const std::string& conversationLocalID,
                                              const std::function<void(Conversation&)>& change) {
  // The change is passed on untouched, so the caller's function decides everything that is edited.
  // It gets the conversation itself, so it must keep the fields that depend on each other in step,
  // such as messageTree and messages, as replaceMessage does.
  applyConversationChange(conversationLocalID, change);
}

// Stamps the conversation with the store's own clock and edits nothing else; the lambda does not
// move the entry within the list.
void ConversationsManager::touchConversation(const std::string& conversationLocalID) {
  // The clock is read once, before the edit starts, and captured by value, so the stamp is the
  // moment of the call and not a moment inside the primitive.
  const models::Date time = now();
  applyConversationChange(conversationLocalID, [time](Conversation& c) { c.modifyTime = time; });
}

// Addresses the conversation by local id, so it also works before the server has given it an id.
// updateConversationTitle is the counterpart for callers that hold the server id.
void ConversationsManager::setConversationTitle(const std::string& conversationLocalID, const std::string& title) {
  // The title is captured by reference, which relies on the primitive running the change before it
  // returns. A change that was stored for later would need its own copy.
  applyConversationChange(conversationLocalID, [&title](Conversation& c) { c.title = title; });
}

// Links a conversation known by its local id to its server id. From then on the lookups by server
// id, such as removeConversation and the matching in reloadFirstPage, can find this entry, and
// reloadSelectedConversation has an id to load.
void ConversationsManager::updateConversationID(const std::string& conversationLocalID,
                                                const std::string& conversationID) {
  applyConversationChange(conversationLocalID, [&conversationID](Conversation& c) { c.conversationID = conversationID; });
}

// Replaces the media types instead of adding to them: a conversation that held other types holds
// just "audio" afterwards. Calling it twice gives the same result.
void ConversationsManager::markConversationAsAudio(const std::string& conversationLocalID) {
  applyConversationChange(conversationLocalID, [](Conversation& c) { c.mediaTypes = {"audio"}; });
}

// Swaps one message for another in a single edit, so the list is not published with the old
// message gone and the new one still absent. Without an old message it is a plain addition.
void ConversationsManager::replaceMessage(const std::string& conversationLocalID,
                                          const std::optional<Message>& oldMessage, const Message& newMessage) {
  // Everything is captured by reference, since the change is expected to finish within this call.
  applyConversationChange(conversationLocalID, [&](Conversation& c) {
    // Removal comes before the addition because it goes by local id: if the new message reuses the
    // old one's id, the other order would have both under one id when the removal runs. Just the
    // id of oldMessage is read, so an outdated copy of it will do.
    if (oldMessage) c.messageTree.remove(oldMessage->localID);
    c.messageTree.add(newMessage);
    // messages is derived from the tree and does not follow it by itself. Without this line the
    // conversation would go on showing the trail from before the swap.
    c.messages = c.messageTree.currentTrail();
  });
}

// ---- Message edits ----

void ConversationsManager::updateMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                                         std::function<void(Message&)> change) {
  // The general form of the message edits below, for changes that have no named one. The function
  // is taken by value and moved into the change, so the caller's copy is not needed afterwards.
  applyMessageChange(conversationLocalID, messageLocalID, custom(std::move(change)));
}

// Changes the loading state alone and passes no failure hook, so nothing is logged or counted
// here. A state that may carry an error goes through setMessageState.
void ConversationsManager::setMessageLoadingState(const std::string& conversationLocalID,
                                                  const std::string& messageLocalID,
                                                  Message::State::LoadingState loading) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setLoadingState(loading));
}

// Sets the whole state and hands over a hook that reports a failure. conversationID serves just
// the error event; the message is found through the two local ids.
void ConversationsManager::setMessageState(const std::string& conversationLocalID, const std::string& messageLocalID,
                                           Message::State state, const std::string& conversationID) {
  // A failure is reported once: the log line, one error event, and two
  // satisfaction points taken off once the main loop turns.
  auto reportFailure = [weak = weak_from_this(), conversationID](Message& message) {
    // The hook holds the store weakly, so keeping the hook around does not keep the store alive.
    auto store = weak.lock();
    // The error is read from the message being edited, not from the state parameter, which has
    // been moved away by the time the hook runs. A state without an error ends here, so the same
    // hook can go along with every state.
    const Error* error = message.state.error();
    if (!store || !error) return;
    // The log gets the readable text, while the event below gets describe(), so the two can differ
    // for the same error.
    store->log("reached message error: " + readableText(*error), telemetry::LogLevel::error);
    telemetry::AnalyticsProperties properties{
        {"error", telemetry::AnalyticsValue(error->describe())},
        {"conversationId", telemetry::AnalyticsValue(conversationID)},
    };
    // Connection errors are counted under an event name of their own, which keeps failures on the
    // client's side apart from the server's.
    store->logEvent(isConnectionFailure(*error) ? "chat_message_client_error" : "chat_message_error", std::nullopt,
                    properties, telemetry::allTrackers());
    // The points are taken off in a later turn, so the services hook does not run in the middle of
    // the message edit. The weak pointer is looked up again there because the store may be gone by
    // then.
    store->loop().async([weak] {
      auto alive = weak.lock();
      // The services hook is optional; when it is not set, the failure is still logged and sent as
      // an event, and just the points are skipped.
      if (alive && alive->services().addUserSatisfactionPoints) alive->services().addUserSatisfactionPoints(-2);
    });
  };
  applyMessageChange(conversationLocalID, messageLocalID,
                     models::MessageChanges::setState(std::move(state), std::move(reportFailure)));
}

// Marks in one direction: no value is passed, and no edit here takes the mark back.
// mergeWithListed carries isReasoningUnified over when the conversation is loaded again.
void ConversationsManager::markMessageReasoningUnified(const std::string& conversationLocalID,
                                                       const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::markReasoningUnified());
}

// Like the reasoning mark, this takes no value; isBrontal also belongs to the on-device details
// that mergeWithListed copies onto the server's messages.
void ConversationsManager::markMessageBrontal(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::markBrontal());
}

void ConversationsManager::markMessageFunctionCallModel(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::markFunctionCallModel());
}

// Matters for resuming: shouldResume treats a reply with isPartial set as still open, even when
// its state is no longer loading. Unlike the marks above, isPartial is not copied by
// mergeWithListed, so after a load a matched message has the server's value.
void ConversationsManager::markMessagePartial(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::markPartial());
}

// The time comes from the store's clock at the moment of the call, so it has to be called when the
// token appears and not later in a batch.
void ConversationsManager::markFirstTokenAppeared(const std::string& conversationLocalID,
                                                  const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::stampFirstToken(now()));
}

// Takes a ratio that is already worked out; the overload with width and height is for callers that
// know the two sides.
void ConversationsManager::setImageGenerationTargetAspectRatio(const std::string& conversationLocalID,
                                                               const std::string& messageLocalID, double ratio) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setAspectRatio(ratio));
}

// Both sides are passed on as they are and no division happens here. Mind the order of the
// arguments: width comes first.
void ConversationsManager::setImageGenerationTargetAspectRatio(const std::string& conversationLocalID,
                                                               const std::string& messageLocalID, double width,
                                                               double height) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setAspectRatio(width, height));
}

void ConversationsManager::setMessageZorbCards(const std::string& conversationLocalID,
                                               const std::string& messageLocalID,
                                               std::vector<models::ZorbCard> cards) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setCards(std::move(cards)));
}

// Sets the id without touching the conversation's wait for a response; setZorbMessageResponseID is
// the variant that ends it. The id is what mergeWithListed matches messages by, and one listed
// message without it makes that merge keep the server's messages as they came.
void ConversationsManager::setMessageResponseID(const std::string& conversationLocalID,
                                                const std::string& messageLocalID, std::string responseID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setResponseID(std::move(responseID)));
}

// Expects the parent's server response id, not its local id; the local link is the separate field
// parentLocalID.
void ConversationsManager::setMessageParentResponseID(const std::string& conversationLocalID,
                                                      const std::string& messageLocalID,
                                                      std::string parentResponseID) {
  applyMessageChange(conversationLocalID, messageLocalID,
                     models::MessageChanges::setParentResponseID(std::move(parentResponseID)));
}

// Sets the id of a reply and passes along the hook that takes the conversation off the waiting
// list. The hook owns a copy of the local id and holds the store weakly, so it depends on neither
// the caller's string nor the store's lifetime.
void ConversationsManager::setZorbMessageResponseID(const std::string& conversationLocalID,
                                                    const std::string& messageLocalID, std::string responseID) {
  // The reply's first server id ends the conversation's wait for a response.
  auto removeWaiting = [weak = weak_from_this(), conversationLocalID] {
    if (auto store = weak.lock()) store->removeWaitingConversationLocalID(conversationLocalID);
  };
  applyMessageChange(conversationLocalID, messageLocalID,
                     models::MessageChanges::setResponseIDFromRecord(std::move(responseID), std::move(removeWaiting)));
}

void ConversationsManager::clearMessageSurvey(const std::string& conversationLocalID,
                                              const std::string& messageLocalID) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::clearSurvey());
}

void ConversationsManager::setMessageSurvey(const std::string& conversationLocalID, const std::string& messageLocalID,
                                            const zorb_api::AddResponseResponse& chunk) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setSurvey(chunk));
}

// The user's and the model's response have separate edits, so the caller must pick the one that
// fits the chunk; nothing here checks which kind it is.
void ConversationsManager::setMediaTypesFromUserResponse(const std::string& conversationLocalID,
                                                         const std::string& messageLocalID,
                                                         const zorb_api::AddResponseResponse& chunk) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setMediaTypesFromUserResponse(chunk));
}

void ConversationsManager::setMediaTypesFromModelResponse(const std::string& conversationLocalID,
                                                          const std::string& messageLocalID,
                                                          const zorb_api::AddResponseResponse& chunk) {
  applyMessageChange(conversationLocalID, messageLocalID,
                     models::MessageChanges::setMediaTypesFromModelResponse(chunk));
}

void ConversationsManager::setModelFromModelResponse(const std::string& conversationLocalID,
                                                     const std::string& messageLocalID,
                                                     const zorb_api::AddResponseResponse& chunk) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setModel(chunk));
}

// Suggestions set here survive a reload: mergeWithListed puts the listed ones over the server's,
// unless the listed ones are empty.
void ConversationsManager::setMessageFollowUpSuggestions(const std::string& conversationLocalID,
                                                         const std::string& messageLocalID,
                                                         const zorb_api::AddResponseResponse& chunk) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::setFollowUpSuggestions(chunk));
}

void ConversationsManager::applyGuidanceAcknowledgement(const std::string& conversationLocalID,
                                                        const std::string& messageLocalID, std::int64_t lineCount) {
  applyMessageChange(conversationLocalID, messageLocalID, models::MessageChanges::acknowledgeGuidance(lineCount));
}

}  // namespace zorb::chat
