// ChatViewModel: the first message of a companion conversation, created and
// answered by one streamed call.
#include "api/backend/zorb_backend.h"
#include "api/schema/message_coding.h"
#include "api/schema/message_json.h"
#include "app/chat/chat_errors.h"
#include "app/chat/chat_request_inputs.h"
#include "app/chat/chat_view_model.h"
#include "app/chat/conversations_manager.h"
#include "app/models/text_utils.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/runtime/task_handle.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"
#include "zorb_api/chat_service.zorb.h"

namespace zorb::chat {

using telemetry::LogLevel;

namespace {

// Runs a task whose outcome nobody reads.
runtime::Task<void> ignoreResult(runtime::Task<Result<void>> task) { (void)co_await std::move(task); }

}  // namespace


runtime::Task<Result<void>> ChatViewModel::sendCompanionCombined(ChatRequestInputs in) {
  auto self = shared_from_this();
  auto backend = session()->backend();
  host_.turnSent();
  host_.logEvent("grpc_create_conversation_and_respond_start", nullptr, telemetry::trackersWithoutProductAnalytics());
  log("grpc_create_conversation_and_respond_start", LogLevel::info);

  // The same fields as an add-response request, moved over.
  const auto add = buildAddResponseRequest(in);
  zorb_api::CreateConversationAndRespondRequest request;
  for (const auto& id : add.file_attachments()) request.add_file_attachments(id);
  for (const auto& url : add.webpage_urls()) request.add_webpage_urls(url);
  request.set_model_name(add.model_name());
  request.set_model_mode(add.model_mode());
  request.set_disable_memory(host_.mainStoreHasSelectedCompanion());
  request.set_force_concise(add.force_concise());
  request.set_custom_instructions("");
  request.set_custom_personality(add.custom_personality());
  request.set_enable_image_generation(!in.companionID);
  request.set_image_generation_count(add.image_generation_count());
  request.set_enable_image_streaming(true);
  if (in.companionID) request.set_companion_id(*in.companionID);
  request.set_enable_nsfw(add.enable_nsfw());
  request.set_is_kids_mode(add.is_kids_mode());
  request.set_plumbex_preset(add.plumbex_preset());
  request.set_is_reasoning(add.is_reasoning());
  if (add.has_image_edit_uri()) request.set_image_edit_uri(add.image_edit_uri());
  *request.mutable_tool_overrides() = add.tool_overrides();
  request.mutable_tool_overrides()->set_image_gen(!in.companionID);
  if (add.has_metadata()) *request.mutable_response_metadata() = add.metadata();
  request.set_message(add.message());
  log("CreateConversationAndRespondRequest: " + api::debugDescription(request) + " {model_name: " +
          request.model_name() + ", message: " + std::to_string(models::graphemeCount(request.message())) +
          " characters, file_attachments: " + std::to_string(request.file_attachments_size()) + "}",
      LogLevel::important);

  auto sequence = backend->appChatClient().createConversationAndRespond(backend->headersWithRequestID());
  if (auto failed = sequence->send(request)) co_return chatError(backend::BackendError(*failed));
  auto streams = backend->splitCreateConversationStream(sequence);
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
  const std::string conversationID = created->value().conversation_id();
  in.conversationID = conversationID;

  auto& store = *conversationsManager;
  store.edits().setSentCreateConversationRequest(in.conversationLocalID, in.userMessageLocalID, request);
  store.edits().setSentCreateConversationRequest(in.conversationLocalID, in.replyLocalID, request);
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
