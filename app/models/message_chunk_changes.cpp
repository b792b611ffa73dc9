// The message changes that read their inputs from a streamed chunk or from
// the request that was sent: each extracts its payload (absent when the
// chunk holds another case) and hands it to the plain change.
#include "app/models/message_changes.h"

#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_management.pb.h"

namespace zorb::models::MessageChanges {

namespace {
using Chunk = zorb_api::AddResponseResponse;

std::optional<std::string> tokenOf(const Chunk& chunk) {
  if (chunk.response_case() == Chunk::kToken) return chunk.token();
  return std::nullopt;
}

std::vector<std::string> mediaTypesOf(const zorb_api::Response& response) {
  return {response.media_types().begin(), response.media_types().end()};
}
}  // namespace

ChunkRouting routingOf(const Chunk& chunk) {
  ChunkRouting routing;
  if (chunk.has_tool_usage_card_id()) routing.toolUsageCardID = chunk.tool_usage_card_id();
  if (chunk.has_message_step_id()) routing.messageStepID = chunk.message_step_id();
  if (chunk.has_message_tag()) routing.messageTag = chunk.message_tag();
  return routing;
}

ResearchChunk researchChunkOf(const Chunk& chunk) {
  const ChunkRouting routing = routingOf(chunk);
  return ResearchChunk{routing.messageTag, routing.messageStepID, tokenOf(chunk)};
}

MessageChange setResponseIDFromRecord(const zorb_api::Response& record,
                                      std::function<void()> removeWaiting) {
  return setResponseIDFromRecord(record.response_id(), std::move(removeWaiting));
}

MessageChange setSurvey(const Chunk& chunk) {
  if (chunk.response_case() == Chunk::kSurvey) return setSurvey(Survey(chunk.survey()));
  return setSurvey(std::optional<Survey>());
}

MessageChange setFollowUpSuggestions(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kFollowUpSuggestions) return setFollowUpSuggestions(std::nullopt);
  std::vector<FollowUpSuggestion> suggestions;
  for (const auto& s : chunk.follow_up_suggestions().suggestions()) suggestions.emplace_back(s);
  return setFollowUpSuggestions(std::move(suggestions));
}

MessageChange setMediaTypesFromUserResponse(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kUserResponse) return setMediaTypes(std::nullopt);
  return setMediaTypes(mediaTypesOf(chunk.user_response()));
}

MessageChange setMediaTypesFromModelResponse(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kModelResponse) return setMediaTypes(std::nullopt);
  return setMediaTypes(mediaTypesOf(chunk.model_response()));
}

MessageChange setModel(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kModelResponse) return setModel(std::optional<std::string>());
  return setModel(std::optional<std::string>(chunk.model_response().model()));
}

MessageChange setMemoryReferences(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kMemoryReferences) return setMemoryReferences(std::nullopt);
  std::vector<MemoryReferenceRaw> references;
  for (const auto& r : chunk.memory_references().references()) {
    references.push_back(MemoryReferenceRaw{r.conversation_id(), r.summary()});
  }
  return setMemoryReferences(std::move(references));
}

MessageChange setEffort(const Chunk& chunk) {
  if (chunk.response_case() != Chunk::kUiLayout) return setEffort(std::optional<UILayout>());
  const auto& layout = chunk.ui_layout();
  UILayout values;
  if (layout.has_effort()) values.effort = static_cast<std::int64_t>(layout.effort());
  if (layout.has_steer_model_id()) values.steeringModelID = layout.steer_model_id();
  return setEffort(std::optional<UILayout>(std::move(values)));
}

MessageChange appendToolUseCard(const Chunk& chunk) { return appendToolUseCard(tokenOf(chunk)); }

MessageChange appendThinking(const Chunk& chunk, Date now) { return appendThinking(tokenOf(chunk), now); }

MessageChange recordSentRequest(const zorb_api::AddResponseRequest& request) {
  std::optional<ToolOverrides> overrides;
  if (request.has_tool_overrides()) overrides = ToolOverrides(request.tool_overrides());
  return recordSentRequest(std::move(overrides), request.message());
}

MessageChange recordSentRequest(const zorb_api::CreateConversationAndRespondRequest& request) {
  std::optional<ToolOverrides> overrides;
  if (request.has_tool_overrides()) overrides = ToolOverrides(request.tool_overrides());
  return recordSentRequest(std::move(overrides), request.message());
}

}  // namespace zorb::models::MessageChanges
