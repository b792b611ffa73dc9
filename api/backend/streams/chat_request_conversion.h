// The wire requests of a chat turn, made from the app's `models::ChatRequest`
// in one place: the add-response request of a turn, and the
// create-conversation-and-respond request of a companion's first message
// (the same fields, moved over, with image generation switched by the
// companion). Also the summaries the log shows of them: their shape, never
// the user's text, the personality or the addresses they carry.
//
// Metadata JSON that does not read as a dictionary is dropped with the log
// line "Metadata to JSON error! " (error level).
//
// Threading: synchronous on the caller's thread.
//
//   zorb_api::AddResponseRequest wire = addResponseRequestOf(request, context);
#pragma once

#include <string>

#include "api/backend/backend_context.h"
#include "app/models/chat_request.h"

namespace zorb_api {
class AddResponseRequest;
class CreateConversationAndRespondRequest;
}  // namespace zorb_api

namespace zorb::backend {

zorb_api::AddResponseRequest addResponseRequestOf(const models::ChatRequest& request, BackendContext& context);
zorb_api::CreateConversationAndRespondRequest createConversationRequestOf(const models::ChatRequest& request,
                                                                          BackendContext& context);

// "ZorbApp.ZorbApi_AddResponseRequest {conversation_id: ..., model_name: ...,
// parent_response_id: ..., message: N characters, file_attachments: N,
// webpage_urls: N, image_generation_count: N}".
std::string addResponseSummary(const models::ChatRequest& request);
// "ZorbApp.ZorbApi_CreateConversationAndRespondRequest {model_name: ...,
// message: N characters, file_attachments: N}".
std::string createConversationSummary(const models::ChatRequest& request);

}  // namespace zorb::backend
