// ChatViewModel: stopping replies, reconnecting to replies still being
// written, and the reload when the app comes back.
#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

runtime::Task<void> ChatViewModel::cancelInflightMessageForCurrentConversation(
    std::optional<std::string> conversationID, std::optional<std::string> conversationLocalID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  foundation::Json properties = foundation::Json::object();
  properties["conversationID"] = conversationID ? foundation::Json(*conversationID) : foundation::Json(nullptr);
  event("cancel_inflight_message_for_current_conversation", properties);
  std::optional<std::string> taskKey = conversationLocalID ? conversationLocalID : conversationID;
  if (!taskKey) {
    host_.print("No conversation id?");
    co_return;
  }
  co_await conversationsManager->tasks().cancelGeneratingTask(*taskKey);
  if (!conversationID) {
    host_.print("No conversation id?");
    co_return;
  }
  runtime::spawnDetached(loop_, conversationsManager->stopInflightResponses(*conversationID));
}

namespace {

runtime::Task<Result<void>> reconnectTaskBody(std::weak_ptr<ChatViewModel> weak, std::string localID,
                                              std::string conversationID, models::InflightMessage inflight,
                                              std::shared_ptr<backend::ReplyChunks> stream) {
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto& store = *self->conversationsManager;
  store.tasks().removeWaitingConversationLocalID(localID);
  store.tasks().clearReconnect();
  co_return co_await store.reconnectToInflightResponse(localID, conversationID, inflight,
                                                       chatChunkStream(std::move(stream)));
}

}  // namespace

runtime::Task<Result<void>> ChatViewModel::reconnectToInflightResponse(std::string conversationLocalID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  auto conversation = conversationsManager->list().conversation(conversationLocalID);
  if (!conversation || !conversation->conversationID) co_return Result<void>();
  const std::string conversationID = *conversation->conversationID;
  auto found = co_await backend()->replies().reconnectResponse(conversationID);
  if (!found.ok()) co_return chatError(found.error());
  auto result = std::move(found).value();
  if (!result.inflight) {
    log("Failed to get inflight message", LogLevel::error);
    if (result.stream) result.stream->cancel();
    co_return Result<void>();
  }
  host_.logEvent("chat_reconnect", nullptr, telemetry::trackersWithoutProductAnalytics());
  co_await cancelSelectedConversationTask();
  std::weak_ptr<ChatViewModel> weak = self;
  conversationsManager->tasks().startGeneratingTask(
      conversationLocalID, [weak, conversationLocalID, conversationID, inflight = *result.inflight,
                            stream = result.stream]() {
        return reconnectTaskBody(weak, conversationLocalID, conversationID, inflight, stream);
      });
  co_return Result<void>();
}

runtime::Task<Result<void>> ChatViewModel::reconnect(std::string conversationLocalID, std::string conversationID) {
  loop_.assertCurrent();
  auto self = shared_from_this();
  auto found = co_await backend()->replies().reconnectResponse(conversationID);
  if (!found.ok()) co_return chatError(found.error());
  auto result = std::move(found).value();
  if (!result.inflight) {
    log("Failed to get inflight message for reconnect: " + conversationLocalID + ", " + conversationID,
        LogLevel::important);
    if (result.stream) result.stream->cancel();
    co_return Error("chat", "No inflight message, remove the conversation");
  }
  conversationsManager->tasks().clearReconnect();
  auto consumed = co_await conversationsManager->reconnectToInflightResponse(
      conversationLocalID, conversationID, *result.inflight, chatChunkStream(result.stream));
  if (!consumed) {
    host_.print("Could not reconnect: " + consumed.error().describe());
    co_return consumed.error();
  }
  co_return Result<void>();
}

runtime::Task<void> ChatViewModel::reloadForReconnect() {
  loop_.assertCurrent();
  auto self = shared_from_this();
  auto reloaded = co_await conversationsManager->reloadSelectedConversation();
  if (!reloaded) {
    log("Failed to reload conversation for reconnecting " + reloaded.error().describe(), LogLevel::error);
    co_return;
  }
  auto& store = *conversationsManager;
  if (!store.tasks().reconnectConversation().value()) {
    co_await store.tasks().cancelGeneratingTask(store.list().selectedConversationLocalID().value());
  }
  auto selected = store.list().selectedConversation();
  store.list().announceSelectedConversation(selected);
  if (!selected.messages.empty()) store.list().announceMessageEdit(selected.messages.back());
}

}  // namespace zorb::chat
