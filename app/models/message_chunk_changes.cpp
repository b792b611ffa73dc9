// The message changes that read their inputs from a streamed chunk: each
// takes its payload (absent when the chunk holds another one) and hands it
// to the plain change.
#include "app/models/message_changes.h"

namespace zorb::models::MessageChanges {

// Copies the fields, so the routing can outlive the chunk.
ChunkRouting routingOf(const ResponseChunk& chunk) {
  return ChunkRouting{chunk.toolUsageCardID, chunk.messageStepID, chunk.messageTag};
}

ResearchChunk researchChunkOf(const ResponseChunk& chunk) {
  return ResearchChunk{chunk.messageTag, chunk.messageStepID, chunk.token};
}

// Building a std::optional<Survey> selects the plain overload instead of calling this one again. A
// chunk without a survey clears the message's survey.
MessageChange setSurvey(const ResponseChunk& chunk) {
  if (chunk.survey) return setSurvey(std::optional<Survey>(chunk.survey->survey));
  return setSurvey(std::optional<Survey>());
}

MessageChange setFollowUpSuggestions(const ResponseChunk& chunk) {
  return setFollowUpSuggestions(chunk.followUpSuggestions);
}

MessageChange setMediaTypesFromUserResponse(const ResponseChunk& chunk) {
  // The change is still built without a user response; applying it empties the media types and
  // announces the message.
  if (!chunk.userResponse) return setMediaTypes(std::nullopt);
  return setMediaTypes(chunk.userResponse->mediaTypes);
}

MessageChange setMediaTypesFromModelResponse(const ResponseChunk& chunk) {
  if (!chunk.modelResponse) return setMediaTypes(std::nullopt);
  return setMediaTypes(chunk.modelResponse->mediaTypes);
}

MessageChange setModel(const ResponseChunk& chunk) {
  // A chunk without a model response yields a change that sets the model to "", so it replaces a
  // name set earlier.
  if (!chunk.modelResponse) return setModel(std::optional<std::string>());
  return setModel(std::optional<std::string>(chunk.modelResponse->model));
}

MessageChange setMemoryReferences(const ResponseChunk& chunk) { return setMemoryReferences(chunk.memoryReferences); }

MessageChange setEffort(const ResponseChunk& chunk) {
  // No layout resets effort and steering id together; with a layout, each missing field falls back
  // on its own.
  if (!chunk.layout) return setEffort(std::optional<UILayout>());
  return setEffort(std::optional<UILayout>(UILayout{chunk.layout->effort, chunk.layout->steeringModelID}));
}

MessageChange appendToolUseCard(const ResponseChunk& chunk) { return appendToolUseCard(chunk.token); }

// The chunk's tag is not examined, so the caller decides which chunks hold thinking text.
MessageChange appendThinking(const ResponseChunk& chunk, Date now) { return appendThinking(chunk.token, now); }

}  // namespace zorb::models::MessageChanges
