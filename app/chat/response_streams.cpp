// Around the stream loop: resuming a reply the server still produces, the
// two halves of a new conversation's first answer, recording the request
// sent, stopping replies on the server, and finishing a turn.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/request_text.h"
#include "app/models/message_changes.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/uuid.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::chat {

using models::Conversation;
using models::Message;
using telemetry::LogLevel;
namespace changes = models::MessageChanges;

namespace {

std::vector<models::GeneratedImage> placeholderImages(std::int64_t count) {
  std::vector<models::GeneratedImage> images;
  for (std::int64_t i = 0; i < count; ++i) images.push_back({.id = std::to_string(i), .progress = 0.0});
  return images;
}

// A stream whose first chunk has already been taken.
class AfterFirstChunk final : public ResponseChunkStream {
 public:
  explicit AfterFirstChunk(std::shared_ptr<ResponseChunkStream> rest) : rest_(std::move(rest)) {}
  runtime::Task<std::optional<Result<ResponseChunk>>> next() override { co_return co_await rest_->next(); }

 private:
  std::shared_ptr<ResponseChunkStream> rest_;
};

}  // namespace

runtime::Task<Result<void>> ConversationsManager::reconnectToInflightResponse(
    std::string conversationLocalID, std::string conversationID, models::InflightMessage inflight,
    std::shared_ptr<ResponseChunkStream> stream) {
  auto self = shared_from_this();
  const auto found = conversation(conversationLocalID);
  if (!found) co_return Error("chat", "No conversation found for conversationLocalID " + conversationLocalID);
  applyConversationChange(conversationLocalID, [this](Conversation& c) { c.modifyTime = now(); });
  const std::int64_t imageLimit = configInt("general", "normal_image_generation_limit", 4);

  std::optional<Message> continued;
  if (!found->messages.empty()) {
    const Message& last = found->messages.back();
    if (last.state.is(Message::State::Case::loading) || last.isPartial) continued = last;
  }

  std::optional<Message> rebuilt;
  auto first = co_await stream->next();
  if (first && !*first) co_return first->error();
  if (first) {
    const zorb_api::Response response = (*first)->has_model_response() ? (*first)->model_response() : zorb_api::Response();
    if (services_.messageFromResponse) rebuilt = services_.messageFromResponse(response, true);
    if (rebuilt) {
      rebuilt->state = Message::State::loading();
      rebuilt->thinkingFirstTokenAppearDate =
          continued && continued->thinkingFirstTokenAppearDate ? continued->thinkingFirstTokenAppearDate
                                                               : std::optional(inflight.createTime);
      rebuilt->plumbexItemsFirstTokenAppearDate =
          continued && continued->plumbexItemsFirstTokenAppearDate ? continued->plumbexItemsFirstTokenAppearDate
                                                                   : std::optional(inflight.createTime);
      rebuilt->createTime =
          continued && continued->createTime ? continued->createTime : std::optional(inflight.createTime);
      if (continued) {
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
        rebuilt->parentLocalID = found->messages.back().localID;
        rebuilt->parentResponseID = found->messages.back().responseID;
      }
      if (rebuilt->generatedImages.empty() && response.query_type() == "skerrin") {
        rebuilt->generatedImages = placeholderImages(imageLimit);
      }
      applyConversationChange(conversationLocalID, [&](Conversation& c) {
        if (continued) c.messageTree.remove(continued->localID);
        c.messageTree.add(*rebuilt);
        c.messages = c.messageTree.currentTrail();
      });
      markLastResponse(conversationLocalID, Message::State::loading());
    }
  }
  log("Starting reconnect for " + conversationID, LogLevel::important);
  StreamTurn turn;
  turn.conversationLocalID = conversationLocalID;
  turn.conversationID = conversationID;
  if (rebuilt) turn.initialText = rebuilt->message;
  turn.zorbMessageLocalID = rebuilt ? rebuilt->localID : inflight.responseId;
  turn.imageLimit = imageLimit;
  turn.isCompanionSelected = selectedCompanionID.value().has_value();
  turn.finishOnSoftStop = true;
  co_return co_await consumeResponseStream(std::move(turn), std::make_shared<AfterFirstChunk>(std::move(stream)));
}

runtime::Task<Result<void>> ConversationsManager::consumeCreateConversationStream(
    StreamTurn turn, std::shared_ptr<ResponseChunkStream> stream) {
  turn.isCompanionSelected = selectedCompanionID.value().has_value();
  turn.initialText.reset();
  turn.videoID.reset();
  turn.imageAssetID.reset();
  turn.videoImageAssetID.reset();
  turn.finishOnSoftStop = true;
  co_return co_await consumeResponseStream(std::move(turn), std::move(stream));
}

runtime::Task<Result<void>> ConversationsManager::applyGeneratedTitle(
    runtime::AsyncStream<backend::CallOutcome<zorb_api::GenerateTitleResponse>> titles,
    std::string conversationLocalID) {
  auto self = shared_from_this();
  auto title = co_await titles.next();
  if (!title) {
    if (auto error = titles.error()) co_return *error;
    co_return Result<void>();
  }
  if (!title->ok()) co_return backendFailure(title->error());
  const std::string newTitle = title->value().new_title();
  applyConversationChange(conversationLocalID, [&](Conversation& c) { c.title = newTitle; });
  auto list = conversations.value();
  std::stable_sort(list.begin(), list.end(), models::conversationPrecedes);
  conversations.send(std::move(list));
  co_return Result<void>();
}

runtime::Task<void> ConversationsManager::stopInflightResponses(std::string conversationID) {
  auto api = backend();
  if (!api) co_return;
  auto outcome = co_await api->stopConversationInflightResponses(conversationID);
  if (!outcome.ok()) {
    log("Failed to stop inflight response: " + backend::defaultDescription(outcome.error()), LogLevel::error);
  }
}

void ConversationsManager::setSentAddResponseRequest(const std::string& conversationLocalID,
                                                     const std::string& messageLocalID,
                                                     const zorb_api::AddResponseRequest& request) {
  applyMessageChange(conversationLocalID, messageLocalID, changes::recordSentRequest(request));
}

void ConversationsManager::setSentCreateConversationRequest(
    const std::string& conversationLocalID, const std::string& messageLocalID,
    const zorb_api::CreateConversationAndRespondRequest& request) {
  applyMessageChange(conversationLocalID, messageLocalID, changes::recordSentRequest(request));
}

// ---- Finishing a turn ----

void ConversationsManager::finishMessage(const std::string& conversationLocalID, const std::string& messageLocalID,
                                         const std::optional<std::string>& imageAssetID) {
  std::optional<Message> finished;
  applyMessageChange(conversationLocalID, messageLocalID, changes::custom([&](Message& m) {
    if (m.state.is(Message::State::Case::finished)) return;
    m.state = Message::State::finished();
    if (services_.isVoicePresented && services_.isVoicePresented()) m.finishedDueToSwitchToVoice = true;
    finished = m;
  }));
  if (!finished) return;
  log("Calling removeGeneratingConversationLocalID in finish for " + conversationLocalID, LogLevel::info);
  removeGeneratingConversationLocalID(conversationLocalID);
  if (services_.recordReceivedMessage) services_.recordReceivedMessage(*finished);
  receivedZorbMessage.send(*finished);
  const bool selected = selectedConversationLocalID.value() == conversationLocalID;
  const bool sceneActive = !services_.isSceneActive || services_.isSceneActive();
  logEvent("chat_message_token_loaded", std::nullopt,
           telemetry::AnalyticsProperties{{"type", std::string("message_completed")},
                                          {"is_active", sceneActive && selected},
                                          {"sceneIsActive", sceneActive},
                                          {"isSelectedConversation", selected}},
           telemetry::allTrackers());
  if (sceneActive && selected) logEvent("chat_message_token_last", std::nullopt, std::nullopt, telemetry::allTrackers());
  if (imageAssetID && imageGenerationManager()) {
    loop_.asyncAfter(std::chrono::seconds(1), [weak = weak_from_this(), assetID = *imageAssetID, messageLocalID] {
      if (auto store = weak.lock()) store->completeImageEditMessage(assetID, messageLocalID);
    });
  }
  if (finished->isSkerrin) return;
  if (checkGate("ios_use_lumora_model_override") && checkGate("ios_chat_lumora_auto_kickoff")) {
    kickOffLumoraRequestIfAsked(*finished);
  }
}

void ConversationsManager::completeImageEditMessage(const std::string& imageAssetID,
                                                    const std::string& messageLocalID) {
  const auto manager = imageGenerationManager();
  if (!manager) return;
  auto it = manager->imageAssetIDToImageEditConversation.find(imageAssetID);
  if (it == manager->imageAssetIDToImageEditConversation.end()) return;
  auto index = imageEditMessageIndex(it->second, messageLocalID);
  if (!index) return;
  it->second.messages[*index].isFinished = true;
  manager->imageAssetIDToImageEditConversationChangedFor.send(imageAssetID);
}

void ConversationsManager::kickOffLumoraRequestIfAsked(const Message& reply) {
  const std::string& text = reply.message;
  if (text.find("generated images") == std::string::npos) return;
  static const auto quoted = foundation::RegularExpression::compile("'(.*?)'");
  if (!quoted) return;
  const auto match = quoted->firstMatch(text);
  if (!match) return;
  std::string prompt = foundation::substring(text, match->range());
  const auto first = prompt.find_first_not_of('\'');
  prompt = first == std::string::npos ? std::string() : prompt.substr(first, prompt.find_last_not_of('\'') - first + 1);
  std::cout << "kicking off lumora request: " << prompt << std::endl;
  const std::string requestID = foundation::Uuid::random().uuidString();
  zorbMessageIDToLumoraKickedOffRequestID[reply.localID] = requestID;
  zorbMessageIDToLumoraKickedOffRequestIDChanged.send(reply.localID);
  const auto manager = imageGenerationManager();
  if (!manager || !manager->chatImageRequest) return;
  if (manager->startConnectionIfNotConnected) manager->startConnectionIfNotConnected();
  auto body = [](std::weak_ptr<ConversationsManager> weak, runtime::AsyncStream<std::string> urls,
                 std::string messageLocalID) -> runtime::Task<void> {
    std::vector<std::string> received;
    while (auto url = co_await urls.next()) {
      received.push_back(std::move(*url));
      auto store = weak.lock();
      if (!store) co_return;
      store->zorbMessageIDToLumoraURLStrings[messageLocalID] = uniqued(received);
      store->zorbMessageIDToLumoraURLStringsChanged.send(messageLocalID);
    }
  };
  runtime::spawnDetached(loop_, body(weak_from_this(), manager->chatImageRequest(prompt, requestID), reply.localID));
}

void ConversationsManager::generateTitleIfFirstExchange(const std::string& conversationLocalID,
                                                        const std::string& conversationID) {
  const auto found = conversation(conversationLocalID);
  if (!found || found->messages.size() != 2) return;
  auto api = backend();
  if (!api) return;
  auto body = [](std::weak_ptr<ConversationsManager> weak, std::shared_ptr<backend::ZorbBackendProtocol> api,
                 std::string conversationID, std::optional<std::string> leaf) -> runtime::Task<void> {
    auto title = co_await api->generateTitle(conversationID, leaf);
    if (!title.ok()) co_return;
    if (auto store = weak.lock()) store->applyStreamedTitle(conversationID, title.value());
  };
  runtime::spawnDetached(loop_, body(weak_from_this(), std::move(api), conversationID, found->messages[1].responseID));
}

}  // namespace zorb::chat
