// MessageChanges: the changes the conversation store applies to one message
// through `Conversation::editMessage` while a reply streams and when the user
// acts on a message. Each returns a MessageChange; the store extracts the
// inputs from the streamed chunk (an absent optional means the chunk does not
// hold that payload) and passes the current time where a change stamps it.
//
// Pure functions building values; the changes run on the store's thread.
//
//   convo.editMessage(id, announce, MessageChanges::appendThinking(token, now), log);
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/conversation.h"
#include "app/models/response_chunk.h"

namespace zorb::models {

// Where a streamed chunk's results belong: its tool-usage card, research step
// and research tag, each absent when the chunk leaves it unset.
struct ChunkRouting {
  std::optional<std::string> toolUsageCardID;
  std::optional<std::int32_t> messageStepID;
  std::optional<std::string> messageTag;
};

// A research chunk: its tag, step id and token text, each optional.
struct ResearchChunk {
  std::optional<std::string> messageTag;
  std::optional<std::int32_t> messageStepID;
  std::optional<std::string> token;
};

// The layout payload of a chunk: effort and steering model id, each optional.
struct UILayout {
  std::optional<std::int64_t> effort;
  std::optional<std::string> steeringModelID;
};

namespace MessageChanges {

MessageChange setLoadingState(Message::State::LoadingState loading);
// Sets the state; for a failed state marks every generated image moderated
// when the error's text contains "Content Moderated", then runs `onFailed`
// (the store's log line, analytics and satisfaction points) on the message.
MessageChange setState(Message::State state, std::function<void(Message&)> onFailed = {});
MessageChange setResponseID(std::optional<std::string> responseID);
MessageChange setParentResponseID(std::optional<std::string> parentResponseID);
// Takes the id of a stored response record; when the message had no response
// id yet, first runs `removeWaiting` (the store drops the conversation from
// its waiting list).
MessageChange setResponseIDFromRecord(std::string responseID, std::function<void()> removeWaiting);
MessageChange markReasoningUnified();
MessageChange markBrontal();
MessageChange markFunctionCallModel();
MessageChange markPartial();
MessageChange stampFirstToken(Date now);
MessageChange setAspectRatio(double ratio);
MessageChange setAspectRatio(double width, double height);
MessageChange setCards(std::vector<ZorbCard> cards);
MessageChange clearSurvey();
// The chunk's survey payload, or none when it holds another payload.
MessageChange setSurvey(std::optional<Survey> survey);
MessageChange setFollowUpSuggestions(std::optional<std::vector<FollowUpSuggestion>> suggestions);
// Updates the percentage of the agent with this index, appending it if new.
MessageChange setBrontalProgress(std::int64_t index, double percentage);
// The media types of the chunk's user or model response; announces itself.
MessageChange setMediaTypes(std::optional<std::vector<std::string>> mediaTypes);
// The model name of the chunk's model response, else ""; announces itself.
MessageChange setModel(std::optional<std::string> modelName);
MessageChange setMemoryReferences(std::optional<std::vector<MemoryReferenceRaw>> references);
MessageChange setEffort(std::optional<UILayout> layout);
MessageChange appendToolUseCard(std::optional<std::string> token);
// Appends thinking text; the first token also stamps the thinking start times.
MessageChange appendThinking(std::optional<std::string> token, Date now);
MessageChange recordSentRequest(std::optional<ToolOverrides> toolOverrides, std::string message);
// Sets the text and closes an open thinking interval.
MessageChange setText(std::string text, Date now);
// Keeps the first n + 1 non-empty thinking lines and acknowledges guidance.
MessageChange acknowledgeGuidance(std::int64_t n);
// Any other operation on a message.
MessageChange custom(std::function<void(Message&)> operation);

// Merges a research chunk into the message's trace: the first research chunk
// stamps the research start and begins the first item; headers, summaries and
// decisions grow the last item. A decision that does not read is dropped with
// "Couldn't make Decision: " at level 2.
MessageChange mergeResearchStep(ResearchChunk chunk, Date now, ModelLogger log);

// Files posts of a search result: on the chunk's tool-usage card, on its
// research step, or on the message itself.
MessageChange filePostsResult(ChunkRouting routing, std::vector<Post> posts);
// Files web results the same way.
MessageChange fileWebResults(ChunkRouting routing, std::vector<WebSearchResult> results);

// ---- The same changes read from a streamed chunk ----
// A chunk that holds another payload gives the change's default (no survey,
// no media types, no model name, no suggestions, no references).

// The routing and research fields of a chunk.
ChunkRouting routingOf(const ResponseChunk& chunk);
ResearchChunk researchChunkOf(const ResponseChunk& chunk);

MessageChange setSurvey(const ResponseChunk& chunk);
MessageChange setFollowUpSuggestions(const ResponseChunk& chunk);
MessageChange setMediaTypesFromUserResponse(const ResponseChunk& chunk);
MessageChange setMediaTypesFromModelResponse(const ResponseChunk& chunk);
MessageChange setModel(const ResponseChunk& chunk);
MessageChange setMemoryReferences(const ResponseChunk& chunk);
MessageChange setEffort(const ResponseChunk& chunk);
MessageChange appendToolUseCard(const ResponseChunk& chunk);
MessageChange appendThinking(const ResponseChunk& chunk, Date now);

}  // namespace MessageChanges
}  // namespace zorb::models
