// LumoraGenerationTurns: the two generation turns besides the video, each
// sent through the turn request of lumora_generation_turns.cpp: more
// sound tracks for a video, and edit instructions for an uploaded picture,
// one conversation per picture. The per-picture maps are changed on the main
// loop only.
#include "app/chat/chat_errors.h"
#include "app/chat/conversations_manager.h"
#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/imagegen/engine/image_generation_turn_request.h"

namespace zorb::imagegen {

using telemetry::LogLevel;

// ---- Sound for a video ---------------------------------------------------------------

void LumoraGenerationTurns::generateAudio(const LumoraImage& image) {
  // Must run on the main loop, because the set of loading video IDs is changed here without a
  // lock. An image without a video ID is ignored after the log line.
  loop_.assertCurrent();
  deps_.log.print("Generating audio for image: " + image.listID() + " with videoURL: " + orNil(image.videoURL));
  auto videoID = image.videoID();
  if (!videoID) return;
  // The insertion doubles as the guard: a second request for a video whose audio turn is still
  // running finds its ID present and returns. audioTurn takes the ID out again when it ends.
  if (!currentAudioLoadingVideoIDs_.insert(*videoID).second) return;
  runtime::spawnDetached(loop_, audioTurn(self_, *videoID));
}

// Takes a weak token instead of this, since the object may go away while the coroutine waits. The
// token points to a LumoraGenerationTurns*, so locking it tells whether the object is still there
// and does not extend its life.
runtime::Task<void> LumoraGenerationTurns::audioTurn(std::weak_ptr<LumoraGenerationTurns*> weak,
                                                      std::string videoID) {
  auto self = weak.lock();
  if (!self) co_return;
  LumoraGenerationTurns* m = *self;
  m->record("image_feed_audio_generation_start", {{"videoID", videoID}});
  Result<void> sent;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (store && backend) {
    // The lock is dropped before each wait. Held across it, the token would stay alive and other
    // holders of the weak pointer could lock it after the object had gone.
    self.reset();
    auto created = co_await backend->conversations().createConversation("", true);
    self = weak.lock();
    if (!self) co_return;
    m = *self;
    // The store is asked for again after the wait, as the provider may by now return another one
    // or none.
    store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
    if (!created.ok()) {
      sent = chat::chatError(created.error());
    } else if (store) {
      auto conversation = emptyConversation(created.value(), false, foundation::Date::now(m->loop_.clock()));
      // The conversation goes into the list before addTurn, which refers to it by its local ID.
      insertAtFront(*store, conversation);
      const std::string text = "Generate Audio";
      auto [user, reply] = turnMessages(text, foundation::Date::now(m->loop_.clock()));
      store->edits().addTurn(conversation.localID, user, reply);
      TurnRequest request;
      request.kind = TurnRequest::Kind::audio;
      request.conversationLocalID = conversation.localID;
      request.conversationID = created.value();
      // The video is named to the turn as a file attachment; the text itself is just the fixed
      // instruction.
      request.fileAttachments = {videoID};
      request.text = text;
      request.userMessageLocalID = user.localID;
      request.replyLocalID = reply.localID;
      self.reset();
      sent = co_await sendGenerationTurn(weak, std::move(request));
      self = weak.lock();
      if (!self) co_return;
      m = *self;
    }
  }
  // A default Result counts as success, so this branch is reached only if creating the
  // conversation or sending the turn failed.
  if (!sent) {
    const Error& error = sent.error();
    m->record("image_feed_audio_generation_error", {{"readableDescription", error.describe()}, {"videoID", videoID}});
    // The toast text is chosen in order: the limit text for exhausted resources, then the error's
    // own message, then its description if that message is empty.
    m->signals_->showErrorMessage().send(LumoraToastMessage{
        .message = isResourceExhausted(error) ? "Audio generation limit reached. Please try again later."
                                              : (error.message().empty() ? error.describe() : error.message())});
  }
  // Runs after success and failure alike. Without it generateAudio would turn down this video from
  // then on.
  m->currentAudioLoadingVideoIDs_.erase(videoID);
}

// ---- Editing an uploaded picture ---------------------------------------------------

void LumoraGenerationTurns::editUploadedImage(std::string assetID, std::string prompt) {
  loop_.assertCurrent();
  runtime::spawnDetached(loop_, editTurn(self_, std::move(assetID), std::move(prompt)));
}

// Returns the local conversation ID and the response that the next instruction answers. With a
// last message from zorb that has response ID r1, the result is the known local ID and r1; in
// other cases a new conversation replaces the map entry and the second value is empty. The store
// is used unchecked, so the caller must have made sure there is one.
std::pair<std::string, std::string> LumoraGenerationTurns::findOrCreateEditConversation(const std::string& assetID) {
  auto store = deps_.conversations();
  if (auto entry = imageAssetIDToEditImageConversationID_.find(assetID);
      entry != imageAssetIDToEditImageConversationID_.end()) {
    const std::string localID = entry->second.first;
    if (auto conversation = store->list().conversation(localID); conversation && !conversation->messages.empty()) {
      const auto& last = conversation->messages.back();
      if (last.sender == models::Sender::zorb && last.responseID) return {localID, *last.responseID};
    }
    deps_.log.print("Could not find exiting conversation.");
    record("image_feed_image_edit_generation_error", {{"message", "Could not find exiting conversation."}});
  }
  auto conversation = emptyConversation(std::nullopt, true, foundation::Date::now(loop_.clock()));
  // The empty second value marks a conversation that the backend has not created yet; editTurn
  // tests for it.
  imageAssetIDToEditImageConversationID_[assetID] = {conversation.localID, ""};
  // Copied before the conversation is moved into the list in the next step.
  const std::string localID = conversation.localID;
  insertAtFront(*store, std::move(conversation));
  return {localID, ""};
}

runtime::Task<void> LumoraGenerationTurns::editTurn(std::weak_ptr<LumoraGenerationTurns*> weak, std::string assetID,
                                                     std::string prompt) {
  auto self = weak.lock();
  if (!self) co_return;
  LumoraGenerationTurns* m = *self;
  auto store = m->deps_.conversations ? m->deps_.conversations() : nullptr;
  auto backend = m->deps_.backend ? m->deps_.backend() : nullptr;
  if (!store || !backend) co_return;
  // Has to come before the new turn is added: the lookup reads the last message, which would
  // otherwise be the one just appended instead of the previous reply.
  const auto [localID, parentResponseID] = m->findOrCreateEditConversation(assetID);

  auto [user, reply] = turnMessages(prompt, foundation::Date::now(m->loop_.clock()));
  auto& turns = m->hooks_->imageAssetIDToImageEditConversation;
  // The asset goes with the first instruction; later ones answer the last reply.
  const bool first = !turns.contains(assetID);
  // The subscript creates a missing entry, so whether this is the first instruction had to be read
  // beforehand.
  auto& edit = turns[assetID];
  edit.messages.push_back({.messageLocalID = user.localID, .isUser = true, .text = prompt, .message = user});
  edit.messages.push_back({.messageLocalID = reply.localID, .isUser = false, .message = reply});
  // Sent once both messages are in place, so a listener that reads the map sees the instruction
  // together with its pending reply.
  m->hooks_->imageAssetIDToImageEditConversationChangedFor.send(assetID);
  m->imageAssetIDToImageEditConversationShouldScrollToBottom_.send(assetID);
  store->edits().addTurn(localID, user, reply);

  Result<void> sent;
  // Read from the map and not from the lookup result, which carries only the local ID and the
  // parent response.
  std::string conversationID = m->imageAssetIDToEditImageConversationID_[assetID].second;
  if (conversationID.empty()) {
    self.reset();
    auto created = co_await backend->conversations().createConversation("", true);
    self = weak.lock();
    if (!self) co_return;
    m = *self;
    if (created.ok()) {
      conversationID = created.value();
      // Keeps the created ID beside the same local ID, so the next instruction for this picture
      // that continues the conversation skips the creation.
      m->imageAssetIDToEditImageConversationID_[assetID] = {localID, conversationID};
      store->edits().updateConversationID(localID, conversationID);
    } else {
      sent = chat::chatError(created.error());
    }
  }
  // Still the initial success unless the creation above failed, in which case the turn is not sent
  // and control falls through to the error report.
  if (sent) {
    TurnRequest request;
    request.kind = TurnRequest::Kind::imageEdit;
    request.conversationLocalID = localID;
    request.conversationID = conversationID;
    // Empty for a new conversation, otherwise the response ID of the previous reply.
    request.parentResponseID = parentResponseID;
    if (first) request.fileAttachments = {assetID};
    request.text = prompt;
    request.metadata = foundation::Json{
        {"modelConfigOverride", foundation::Json{{"modelMap", foundation::Json{{"imageEditModel", "lumora"}}}}}};
    request.userMessageLocalID = user.localID;
    request.replyLocalID = reply.localID;
    request.imageAssetID = assetID;
    self.reset();
    sent = co_await sendGenerationTurn(weak, std::move(request));
    self = weak.lock();
    if (!self) co_return;
    m = *self;
  }
  if (sent) co_return;
  const Error& error = sent.error();
  // A moderated edit is shown by the store; no toast here.
  if (error.describe().find("moderate") != std::string::npos) co_return;
  m->deps_.log.log("Image edit error: " + error.describe(), LogLevel::important);
  m->record("image_feed_image_edit_generation_error",
            {{"message", error.message()}, {"readableDescription", error.describe()}});
  m->signals_->showErrorMessage().send(LumoraToastMessage{.message = "Failed to edit image: " + error.describe()});
}

}  // namespace zorb::imagegen
