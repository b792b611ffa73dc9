// ChatViewModel: the first message of a companion conversation, created and
// answered by one streamed call.
#include "api/backend/streams/chat_request_conversion.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_request_inputs.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"

namespace zorb::chat {

using telemetry::LogLevel;

namespace {

// Runs a task whose outcome nobody reads.
runtime::Task<void> ignoreResult(runtime::Task<Result<void>> task) { (void)co_await std::move(task); }

}  // namespace


runtime::Task<Result<void>> ChatViewModel::sendCompanionCombined(ChatRequestInputs in) {
  auto self = shared_from_this();
  host_.turnSent();
  host_.logEvent("grpc_create_conversation_and_respond_start", nullptr, telemetry::trackersWithoutProductAnalytics());
  log("grpc_create_conversation_and_respond_start", LogLevel::info);

  const models::ChatRequest request = buildChatRequest(in);
  log("CreateConversationAndRespondRequest: " + backend::createConversationSummary(request), LogLevel::important);
  auto opened = backend()->replies().createConversationAndRespond(request);
  if (!opened.ok()) co_return chatError(opened.error());
  auto streams = std::move(opened).value();
  runtime::spawnDetached(loop_, std::move(streams.split));

  auto created = co_await streams.conversations.next();
  if (!created) {
    streams.answers.cancel();
    co_return Result<void>();
  }
  if (!created->ok()) {
    streams.answers.cancel();
    co_return chatError(created->error());
  }
  const std::string conversationID = created->value();
  in.conversationID = conversationID;

  auto& store = *conversationsManager;
  // As sent: image generation switched by the companion.
  const models::AnyAddResponseRequest sent{models::withImageGeneration(request.toolOverrides, !request.companionID),
                                           request.message.value_or("")};
  store.edits().setSentAddResponseRequest(in.conversationLocalID, in.userMessageLocalID, sent);
  store.edits().setSentAddResponseRequest(in.conversationLocalID, in.replyLocalID, sent);
  store.list().sortByRecency();
  store.setEmptyConversationID(in.conversationLocalID, conversationID, false);
  runtime::spawnDetached(loop_, ignoreResult(store.applyGeneratedTitle(std::move(streams.titles),
                                                                       in.conversationLocalID)));

  logMessageSentEvent(in.event, in.composition, conversationID, std::string(models::modeKey(in.modelMode)),
                      in.modelName);
  foundation::Json properties = foundation::Json::object();
  properties["avatar_id"] = in.companionID.value_or("");
  event("companions_text_sent", properties);
  store.channels().announceCompanionConversationCreated(conversationID);

  ConversationsManager::StreamTurn turn;
  turn.conversationLocalID = in.conversationLocalID;
  turn.conversationID = conversationID;
  turn.userMessageLocalID = in.userMessageLocalID;
  turn.zorbMessageLocalID = in.replyLocalID;
  turn.imageLimit = in.imageLimit;
  turn.isCompanionSelected = host_.mainStoreHasSelectedCompanion();
  co_return co_await store.consumeCreateConversationStream(std::move(turn), chunkStreamOf(std::move(streams.answers)));
}

}  // namespace zorb::chat
