/*
 * Picks up replies the server is still writing and stops replies that are no longer wanted. Both
 * ways of attaching ask the backend for the reply in flight, cancel the stream if there is no such
 * reply, and otherwise hand message and stream to the store, which consumes them. They differ in
 * who waits: a task registered for the conversation, or the caller. The store's reconnect mark is
 * cleared before consuming begins.
 */
#include "app/chat/reply_reconnector.h"

#include "api/backend/streams/reply_chunks.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_analytics.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_view_model_host.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/turn_tasks.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

ReplyReconnector::ReplyReconnector(TurnServices services, std::shared_ptr<TurnTasks> tasks)
    : services_(std::move(services)), tasks_(std::move(tasks)) {}

runtime::Task<Result<void>> ReplyReconnector::taskBody(std::weak_ptr<ReplyReconnector> weak, std::string localID,
                                                       std::string conversationID, models::InflightMessage inflight,
                                                       std::shared_ptr<backend::ReplyChunks> stream) {
  // The task may start after the reconnector is gone; it then ends as a success without reading
  // the stream. Once locked, self keeps the object alive until the stream is consumed.
  auto self = weak.lock();
  if (!self) co_return Result<void>();
  auto& store = *self->services_.store;
  store.tasks().removeWaitingConversationLocalID(localID);
  store.tasks().clearReconnect();
  co_return co_await store.reconnectToInflightResponse(localID, conversationID, inflight,
                                                       chatChunkStream(std::move(stream)));
}

runtime::Task<void> ReplyReconnector::cancelInflightMessageForCurrentConversation(
    std::optional<std::string> conversationID, std::optional<std::string> conversationLocalID) {
  auto& loop = services_.loop;
  loop.assertCurrent();
  auto self = shared_from_this();
  foundation::Json properties = foundation::Json::object();
  properties["conversationID"] = conversationID ? foundation::Json(*conversationID) : foundation::Json(nullptr);
  services_.analytics->event("cancel_inflight_message_for_current_conversation", properties);
  // The local id comes first because response tasks are registered under it, as in
  // reconnectToInflightResponse. With local id "a" and server id "b" the key is "a"; "b" serves
  // only when there is no local id.
  std::optional<std::string> taskKey = conversationLocalID ? conversationLocalID : conversationID;
  if (!taskKey) {
    services_.host.print("No conversation id?");
    co_return;
  }
  co_await services_.store->tasks().cancelGeneratingTask(*taskKey);
  if (!conversationID) {
    services_.host.print("No conversation id?");
    co_return;
  }
  // Detached, so the caller continues once the local task is cancelled and does not wait for the
  // server.
  runtime::spawnDetached(loop, services_.store->stopInflightResponses(*conversationID));
}

runtime::Task<Result<void>> ReplyReconnector::reconnectToInflightResponse(std::string conversationLocalID) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  auto& store = *services_.store;
  auto conversation = store.list().conversation(conversationLocalID);
  if (!conversation || !conversation->conversationID) co_return Result<void>();
  const std::string conversationID = *conversation->conversationID;
  auto found = co_await services_.backend()->replies().reconnectResponse(conversationID);
  if (!found.ok()) co_return chatError(found.error());
  auto result = std::move(found).value();
  if (!result.inflight) {
    services_.host.log("Failed to get inflight message", LogLevel::error);
    if (result.stream) result.stream->cancel();
    co_return Result<void>();
  }
  services_.host.logEvent("chat_reconnect", nullptr, telemetry::trackersWithoutProductAnalytics());
  // Runs only once a reply has been found, so a failed lookup leaves the running task alone. It
  // must also precede the registration below, or it could cancel the new task.
  co_await tasks_->cancelSelectedConversationTask();
  std::weak_ptr<ReplyReconnector> weak = self;
  store.tasks().startGeneratingTask(conversationLocalID, [weak, conversationLocalID, conversationID,
                                                          inflight = *result.inflight, stream = result.stream]() {
    // The lambda is no coroutine: it passes copies of its captures to taskBody, whose frame owns
    // them, so the running task does not depend on the lambda's lifetime.
    return taskBody(weak, conversationLocalID, conversationID, inflight, stream);
  });
  co_return Result<void>();
}

runtime::Task<Result<void>> ReplyReconnector::reconnect(std::string conversationLocalID, std::string conversationID) {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  auto found = co_await services_.backend()->replies().reconnectResponse(conversationID);
  if (!found.ok()) co_return chatError(found.error());
  auto result = std::move(found).value();
  if (!result.inflight) {
    services_.host.log("Failed to get inflight message for reconnect: " + conversationLocalID + ", " +
                           conversationID,
                       LogLevel::important);
    if (result.stream) result.stream->cancel();
    // An error here, where reconnectToInflightResponse reports success, lets the waiting caller
    // tell a missing reply from a consumed one.
    co_return Error("chat", "No inflight message, remove the conversation");
  }
  auto& store = *services_.store;
  // Cleared only with a reply in hand; both early returns above leave the reconnect mark as it
  // was.
  store.tasks().clearReconnect();
  auto consumed = co_await store.reconnectToInflightResponse(conversationLocalID, conversationID, *result.inflight,
                                                             chatChunkStream(result.stream));
  if (!consumed) {
    services_.host.print("Could not reconnect: " + consumed.error().describe());
    co_return consumed.error();
  }
  co_return Result<void>();
}

runtime::Task<void> ReplyReconnector::reloadForReconnect() {
  services_.loop.assertCurrent();
  auto self = shared_from_this();
  auto& store = *services_.store;
  auto reloaded = co_await store.reloadSelectedConversation();
  if (!reloaded) {
    services_.host.log("Failed to reload conversation for reconnecting " + reloaded.error().describe(),
                       LogLevel::error);
    co_return;
  }
  // Read after the reload, so a mark that changed meanwhile counts. The selected conversation's
  // task is cancelled only when no reconnect is marked.
  if (!store.tasks().reconnectConversation().value()) {
    co_await store.tasks().cancelGeneratingTask(store.list().selectedConversationLocalID().value());
  }
  // Fetched after the awaits, so the announcement carries the reloaded messages. The emptiness
  // check below guards back(), which is undefined on an empty list.
  auto selected = store.list().selectedConversation();
  store.list().announceSelectedConversation(selected);
  if (!selected.messages.empty()) store.list().announceMessageEdit(selected.messages.back());
}

}  // namespace zorb::chat
