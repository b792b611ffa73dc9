#include "api/backend/streams/chat_request_conversion.h"

#include "api/backend/conversions/reply_extras_conversion.h"
#include "api/schema/message_coding.h"
#include "api/schema/message_json.h"
#include "app/models/text_utils.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::backend {

namespace {

model_config::ModelMode wireMode(models::ZorbLanguageModelMode mode) {
  switch (mode) {
    case models::ZorbLanguageModelMode::auto_:
      return model_config::MODEL_MODE_AUTO;
    case models::ZorbLanguageModelMode::fast:
      return model_config::MODEL_MODE_FAST;
    case models::ZorbLanguageModelMode::expert:
      return model_config::MODEL_MODE_EXPERT;
    case models::ZorbLanguageModelMode::brontal:
      return model_config::MODEL_MODE_BRONTAL;
    case models::ZorbLanguageModelMode::unknown:
      break;
  }
  return model_config::MODEL_MODE_UNKNOWN;
}

// Reads the metadata dictionary into `into`; false (logged) when it does not read.
bool readMetadata(const std::string& json, google::protobuf::Struct& into, BackendContext& context) {
  auto parsed = api::messageFromJson(json, into);
  if (parsed) return true;
  context.logLine("Metadata to JSON error! " + parsed.error().describe(), foundation::LogLevel::error);
  return false;
}

}  // namespace

zorb_api::AddResponseRequest addResponseRequestOf(const models::ChatRequest& in, BackendContext& context) {
  zorb_api::AddResponseRequest request;
  request.set_conversation_id(in.conversationID);
  if (in.message) request.set_message(*in.message);
  request.set_model_name(in.modelName);
  request.set_parent_response_id(in.parentResponseID);
  for (const auto& id : in.fileAttachments) request.add_file_attachments(id);
  for (const auto& url : in.webpageURLs) request.add_webpage_urls(url);
  if (in.imageEditURI) request.set_image_edit_uri(*in.imageEditURI);
  request.set_model_mode(wireMode(in.modelMode));
  *request.mutable_tool_overrides() = toolOverridesToWire(in.toolOverrides);
  if (in.disableMemory) request.set_disable_memory(true);
  request.set_force_concise(in.forceConcise);
  request.set_custom_instructions("");
  request.set_custom_personality(in.customPersonality);
  request.set_enable_image_generation(in.enableImageGeneration);
  request.set_image_generation_count(in.imageGenerationCount);
  request.set_enable_image_streaming(true);
  request.set_enable_nsfw(in.enableNSFW);
  request.set_is_kids_mode(in.isKidsMode);
  if (in.plumbexPreset) request.set_plumbex_preset(*in.plumbexPreset);
  if (in.isReasoning) request.set_is_reasoning(true);
  if (in.metadataJSON && !readMetadata(*in.metadataJSON, *request.mutable_metadata(), context)) {
    request.clear_metadata();
  }
  return request;
}

zorb_api::CreateConversationAndRespondRequest createConversationRequestOf(const models::ChatRequest& in,
                                                                          BackendContext& context) {
  const zorb_api::AddResponseRequest add = addResponseRequestOf(in, context);
  zorb_api::CreateConversationAndRespondRequest request;
  for (const auto& id : add.file_attachments()) request.add_file_attachments(id);
  for (const auto& url : add.webpage_urls()) request.add_webpage_urls(url);
  request.set_model_name(add.model_name());
  request.set_model_mode(add.model_mode());
  request.set_disable_memory(add.disable_memory());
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
  return request;
}

std::string addResponseSummary(const models::ChatRequest& r) {
  return api::debugDescription(zorb_api::AddResponseRequest::default_instance()) +
         " {conversation_id: " + r.conversationID + ", model_name: " + r.modelName +
         ", parent_response_id: " + r.parentResponseID + ", message: " +
         std::to_string(models::graphemeCount(r.message.value_or(""))) + " characters, file_attachments: " +
         std::to_string(r.fileAttachments.size()) + ", webpage_urls: " + std::to_string(r.webpageURLs.size()) +
         ", image_generation_count: " + std::to_string(r.imageGenerationCount) + "}";
}

std::string createConversationSummary(const models::ChatRequest& r) {
  return api::debugDescription(zorb_api::CreateConversationAndRespondRequest::default_instance()) +
         " {model_name: " + r.modelName + ", message: " + std::to_string(models::graphemeCount(r.message.value_or(""))) +
         " characters, file_attachments: " + std::to_string(r.fileAttachments.size()) + "}";
}

}  // namespace zorb::backend
