// Around the stream loop: resuming a reply the server still produces, the
// two halves of a new conversation's first answer, recording the request
// sent, stopping replies on the server, and finishing a turn.
#include <algorithm>
#include <chrono>
#include <utility>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversations_manager.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "app/chat/request_text.h"
#include "app/models/message_changes.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/uuid.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;
namespace changes = models::MessageChanges;

namespace {

// Ids are the decimal indexes, each with zero progress: a count of 4 gives "0", "1", "2" and "3".
// A count of zero or less gives an empty list.
std::vector<models::GeneratedImage> placeholderImages(std::int64_t count) {
  std::vector<models::GeneratedImage> images;
  for (std::int64_t i = 0; i < count; ++i) images.push_back({.id = std::to_string(i), .progress = 0.0});
  return images;
}

// A stream whose first chunk has already been taken.
class AfterFirstChunk final : public ResponseChunkStream {
 public:
  // The chunk was taken by calling next() on this same shared stream, so the stream already stands
  // at its second chunk and forwarding is enough.
  explicit AfterFirstChunk(std::shared_ptr<ResponseChunkStream> rest) : rest_(std::move(rest)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override { co_return co_await rest_->next(); }

 private:
  std::shared_ptr<ResponseChunkStream> rest_;
};

}  // namespace

// Reads one chunk itself to rebuild the reply in the transcript, then passes the remaining stream
// to consumeResponseStream with that reply's local id and text. The two steps must agree on the
// local id, since later chunks are addressed by it.
runtime::Task<Result<void>> ConversationsManager::reconnectToInflightResponse(
    std::string conversationLocalID, std::string conversationID, models::InflightMessage inflight,
    std::shared_ptr<ResponseChunkStream> stream) {
  context_->assertOnLoop();
  // Keeps the manager alive across the awaits below, because its members are used after each of
  // them.
  auto self = shared_from_this();
  const auto found = list_->conversation(conversationLocalID);
  if (!found) co_return Error("chat", "No conversation found for conversationLocalID " + conversationLocalID);
  list_->applyConversationChange(conversationLocalID, [this](Conversation& c) { c.modifyTime = context_->now(); });
  const std::int64_t imageLimit = context_->configInt("general", "normal_image_generation_limit", 4);

  // Copied before the first await, so the fields carried over further down are those the reply had
  // when resuming began. A last message that is neither loading nor partial is not continued: the
  // rebuilt reply then becomes its child.
  std::optional<Message> continued;
  if (!found->messages.empty()) {
    const Message& last = found->messages.back();
    if (last.state.is(Message::State::Case::loading) || last.isPartial) continued = last;
  }

  std::optional<Message> rebuilt;
  // There are three results here: a chunk, an error, which ends the resumption with the messages
  // untouched, or the end of the stream, which skips the rebuild and still goes on to
  // consumeResponseStream.
  auto first = co_await stream->next();
  if (first && !*first) co_return first->error();
  if (first) {
    const auto& answer = (*first)->modelResponse;
    if (answer) rebuilt = answer->asMessage;
    if (rebuilt) {
      rebuilt->state = Message::State::loading();
      // For this date and the two below, a value already recorded on the continued reply wins, and
      // the inflight createTime only fills a gap. If the reply recorded 10:02 and the inflight
      // message says 10:00, 10:02 stays.
      rebuilt->thinkingFirstTokenAppearDate =
          continued && continued->thinkingFirstTokenAppearDate ? continued->thinkingFirstTokenAppearDate
                                                               : std::optional(inflight.createTime);
      rebuilt->plumbexItemsFirstTokenAppearDate =
          continued && continued->plumbexItemsFirstTokenAppearDate ? continued->plumbexItemsFirstTokenAppearDate
                                                                   : std::optional(inflight.createTime);
      rebuilt->createTime =
          continued && continued->createTime ? continued->createTime : std::optional(inflight.createTime);
      if (continued) {
        // The chunk's message knows nothing of local state, so identity, parents, images and
        // progress are copied from the reply on screen. A field left out of this list falls back
        // to whatever the chunk carried.
        rebuilt->localID = continued->localID;
        rebuilt->parentLocalID = continued->parentLocalID;
        rebuilt->parentResponseID = continued->parentResponseID;
        rebuilt->generatedImages = continued->generatedImages;
        rebuilt->imageGenerationTargetAspectRatio = continued->imageGenerationTargetAspectRatio;
        rebuilt->followUpSuggestions = continued->followUpSuggestions;
        rebuilt->thinkingStartTime = continued->thinkingStartTime;
        rebuilt->isReasoningUnified = continued->isReasoningUnified;
        rebuilt->isBrontal = continued->isBrontal;
        rebuilt->brontalProgress = continued->brontalProgress;
        rebuilt->mediaTypes = continued->mediaTypes;
        rebuilt->survey = continued->survey;
      } else if (!found->messages.empty()) {
        // With nothing to continue, the reply is attached below the last message by both its local
        // id and its server response id. An empty conversation leaves the parents as the chunk
        // gave them.
        rebuilt->parentLocalID = found->messages.back().localID;
        rebuilt->parentResponseID = found->messages.back().responseID;
      }
      // Placeholders are added only when no images were carried over or delivered, so existing
      // progress is not reset. The answer pointer is non-null here because rebuilt is set only
      // from it.
      if (rebuilt->generatedImages.empty() && answer->queryType == "skerrin") {
        rebuilt->generatedImages = placeholderImages(imageLimit);
      }
      edits_->replaceMessage(conversationLocalID, continued, *rebuilt);
      tasks_->markLastResponse(conversationLocalID, Message::State::loading());
    }
  }
  context_->log("Starting reconnect for " + conversationID, LogLevel::important);
  StreamTurn turn;
  turn.conversationLocalID = conversationLocalID;
  turn.conversationID = conversationID;
  // The first chunk will not be delivered again, so its text has to travel in the turn.
  if (rebuilt) turn.initialText = rebuilt->message;
  // When the first chunk held no message, or the stream ended at once, the inflight response id
  // stands in for the local id.
  turn.zorbMessageLocalID = rebuilt ? rebuilt->localID : inflight.responseId;
  turn.imageLimit = imageLimit;
  turn.isCompanionSelected = list_->selectedCompanionID().value().has_value();
  turn.finishOnSoftStop = true;
  co_return co_await consumeResponseStream(std::move(turn), std::make_shared<AfterFirstChunk>(std::move(stream)));
}

runtime::Task<Result<void>> ConversationsManager::consumeCreateConversationStream(
    StreamTurn turn, std::shared_ptr<ResponseChunkStream> stream) {
  context_->assertOnLoop();
  // Selection and the fields cleared below are overwritten whatever the caller put in the turn;
  // its other fields pass through unchanged.
  turn.isCompanionSelected = list_->selectedCompanionID().value().has_value();
  turn.initialText.reset();
  turn.videoID.reset();
  turn.imageAssetID.reset();
  turn.videoImageAssetID.reset();
  turn.finishOnSoftStop = true;
  co_return co_await consumeResponseStream(std::move(turn), std::move(stream));
}

runtime::Task<Result<void>> ConversationsManager::applyGeneratedTitle(
    runtime::AsyncStream<backend::CallOutcome<std::string>> titles,
    std::string conversationLocalID) {
  context_->assertOnLoop();
  auto self = shared_from_this();
  // Only the first title is read; later elements of the stream are not consumed.
  auto title = co_await titles.next();
  if (!title) {
    // An ended stream is a failure only if it carries an error. Ending without a title counts as
    // success and leaves the current title and order alone.
    if (auto error = titles.error()) co_return *error;
    co_return Result<void>();
  }
  if (!title->ok()) co_return backendFailure(title->error());
  const std::string newTitle = title->value();
  edits_->setConversationTitle(conversationLocalID, newTitle);
  list_->sortByRecency();
  co_return Result<void>();
}

runtime::Task<void> ConversationsManager::stopInflightResponses(std::string conversationID) {
  context_->assertOnLoop();
  auto api = context_->backend();
  if (!api) co_return;
  // The manager is not kept alive during the call, so after the await only locals may be used. The
  // weak context serves to log a failure, which is not reported to the caller.
  std::weak_ptr<const StoreContext> weak = context_;
  auto outcome = co_await api->conversations().stopConversationInflightResponses(conversationID);
  auto context = weak.lock();
  if (!outcome.ok() && context) {
    context->log("Failed to stop inflight response: " + backend::defaultDescription(outcome.error()), LogLevel::error);
  }
}

// ---- Finishing a turn ----

void ConversationsManager::finishMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                                         const std::optional<std::string>& imageAssetID) {
  context_->assertOnLoop();
  const auto& services = context_->services();
  // Set only if this call moves the message to finished. A repeated call for the same message
  // finds it empty and returns below, so the mark removal, announcements and events happen once
  // per finish.
  std::optional<Message> finished;
  list_->applyMessageChange(conversationLocalID, messageLocalID, changes::custom([&](Message& m) {
    if (m.state.is(Message::State::Case::finished)) return;
    m.state = Message::State::finished();
    if (services.isVoicePresented && services.isVoicePresented()) m.finishedDueToSwitchToVoice = true;
    // Copied after both changes, so receivers below see the finished state and the voice flag.
    finished = m;
  }));
  if (!finished) return;
  context_->log("Calling removeGeneratingConversationLocalID in finish for " + conversationLocalID, LogLevel::info);
  // A response task that succeeds does not remove its generating mark itself, so a normal finish
  // depends on this call.
  tasks_->removeGeneratingConversationLocalID(conversationLocalID);
  if (services.recordReceivedMessage) services.recordReceivedMessage(*finished);
  channels_->announceReceivedMessage(*finished);
  const bool selected = list_->selectedConversationLocalID().value() == conversationLocalID;
  // Without an isSceneActive callback the scene counts as active.
  const bool sceneActive = !services.isSceneActive || services.isSceneActive();
  context_->logEvent("chat_message_token_loaded", std::nullopt,
                     telemetry::AnalyticsProperties{{"type", std::string("message_completed")},
                                                    {"is_active", sceneActive && selected},
                                                    {"sceneIsActive", sceneActive},
                                                    {"isSelectedConversation", selected}},
                     telemetry::allTrackers());
  if (sceneActive && selected) {
    context_->logEvent("chat_message_token_last", std::nullopt, std::nullopt, telemetry::allTrackers());
  }
  if (imageAssetID && context_->imageGenerationManager()) {
    // Runs a second later through a weak reference, so a pending job does not prolong the
    // manager's life and does nothing once it is gone.
    context_->loop().asyncAfter(std::chrono::seconds(1), [weak = weak_from_this(), assetID = *imageAssetID, messageLocalID] {
      if (auto store = weak.lock()) store->completeImageEditMessage(assetID, messageLocalID);
    });
  }
  if (finished->isSkerrin) return;
  if (context_->checkGate("ios_use_lumora_model_override") && context_->checkGate("ios_chat_lumora_auto_kickoff")) {
    kickOffLumoraRequestIfAsked(*finished);
  }
}

void ConversationsManager::completeImageEditMessage(const std::string& imageAssetID,
                                                    const std::string& messageLocalID) {
  context_->assertOnLoop();
  const auto manager = context_->imageGenerationManager();
  // The call arrives after a delay, so the manager, the edit conversation and the message are all
  // looked up afresh, and any of them missing ends it quietly.
  if (!manager) return;
  auto it = manager->imageAssetIDToImageEditConversation.find(imageAssetID);
  if (it == manager->imageAssetIDToImageEditConversation.end()) return;
  auto index = imageEditMessageIndex(it->second, messageLocalID);
  if (!index) return;
  it->second.messages[*index].isFinished = true;
  // Only the asset id is sent, so the map entry has to be changed before this line for subscribers
  // to read the new value.
  manager->imageAssetIDToImageEditConversationChangedFor.send(imageAssetID);
}

void ConversationsManager::kickOffLumoraRequestIfAsked(const Message& reply) {
  context_->assertOnLoop();
  const std::string& text = reply.message;
  if (text.find("generated images") == std::string::npos) return;
  // Compiled once, on first use. The lazy group stops at the nearest closing quote, so a text with
  // 'a red fox' and later 'a dog' yields the first.
  static const auto quoted = foundation::RegularExpression::compile("'(.*?)'");
  if (!quoted) return;
  const auto match = quoted->firstMatch(text);
  if (!match) return;
  std::string prompt = foundation::substring(text, match->range());
  // The matched range includes its quotes, which are trimmed here. For 'a red fox' the first other
  // character is at 1 and the last at 9, so 9 characters are kept. A match of nothing but quotes
  // gives an empty prompt.
  const auto first = prompt.find_first_not_of('\'');
  prompt = first == std::string::npos ? std::string() : prompt.substr(first, prompt.find_last_not_of('\'') - first + 1);
  context_->log("kicking off lumora request", telemetry::LogLevel::info);
  const std::string requestID = foundation::Uuid::random().uuidString();
  // The same id goes to chatImageRequest below, which ties the request to this reply.
  channels_->setLumoraKickedOffRequestID(reply.localID, requestID);
  const auto manager = context_->imageGenerationManager();
  if (!manager || !manager->chatImageRequest) return;
  if (manager->startConnectionIfNotConnected) manager->startConnectionIfNotConnected();
  // The coroutine takes its state as parameters, not captures: parameters are kept in its frame,
  // while the closure is destroyed when this function returns.
  auto body = [](std::weak_ptr<StoreChannels> weak, runtime::AsyncStream<std::string> urls,
                 std::string messageLocalID) -> runtime::Task<void> {
    std::vector<std::string> received;
    while (auto url = co_await urls.next()) {
      received.push_back(std::move(*url));
      auto channels = weak.lock();
      if (!channels) co_return;
      // Each new URL passes on the full list received so far, not just the addition.
      channels->setLumoraURLStrings(messageLocalID, uniqued(received));
    }
  };
  runtime::spawnDetached(context_->loop(),
                         body(channels_, manager->chatImageRequest(prompt, requestID), reply.localID));
}

void ConversationsManager::generateTitleIfFirstExchange(const std::string& conversationLocalID,
                                                        const std::string& conversationID) {
  context_->assertOnLoop();
  const auto found = list_->conversation(conversationLocalID);
  // Exactly two messages means one exchange; the check also guarantees that messages[1] exists
  // below.
  if (!found || found->messages.size() != 2) return;
  auto api = context_->backend();
  if (!api) return;
  auto body = [](std::weak_ptr<ConversationsManager> weak, std::shared_ptr<backend::ZorbBackendProtocol> api,
                 std::string conversationID, std::optional<std::string> leaf) -> runtime::Task<void> {
    auto title = co_await api->conversations().generateTitle(conversationID, leaf);
    // A failed request leaves the title as it is, without a log entry.
    if (!title.ok()) co_return;
    if (auto store = weak.lock()) store->applyStreamedTitle(conversationID, title.value());
  };
  runtime::spawnDetached(context_->loop(),
                         body(weak_from_this(), std::move(api), conversationID, found->messages[1].responseID));
}

}  // namespace zorb::chat
