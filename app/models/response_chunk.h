// ResponseChunk: one streamed chunk of a reply as the conversation store
// applies it. The backend converts each chunk of the wire once into this
// value (api/backend/streams/response_conversion.h); the store reads it
// field by field and never sees the wire.
//
// A chunk carries at most one payload (the optionals below the flags; none
// for a payload the app does not read) plus the flags and routing every
// chunk has. A payload that is absent and one that is present but empty are
// different: the store tests "present and not empty" where a reply is
// changed only by content.
//
// Plain value; any thread.
//
//   models::ResponseChunk chunk;
//   chunk.token = "Hello";
//   chunk.responseID = "r-1";
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/follow_up_suggestion.h"
#include "app/models/memory_reference_raw.h"
#include "app/models/message.h"
#include "app/models/post.h"
#include "app/models/survey.h"
#include "app/models/web_search_result.h"

namespace zorb::models {

struct ResponseChunk {
  // A reply record the chunk carries: the user's turn as the server stored
  // it, or the model's answer.
  struct Reply {
    std::string responseID;
    std::vector<std::string> mediaTypes;
    std::string model;
    std::string queryType;
    // The answer's text.
    std::string message;
    // The whole record as a message (the backend's conversion of a stored
    // reply, as live: first-token dates from its creation time); none for a
    // record without a response id.
    std::optional<Message> asMessage;
  };

  // A progress report; category and state are the wire's enumeration values.
  struct ProgressReport {
    int category = 0;
    int state = 0;
    std::string message;
    std::optional<double> percentage;
  };

  // One update of an image being generated.
  struct StreamedImage {
    std::string imageID;
    std::string imageURL;
    std::optional<std::int32_t> progress;
    std::optional<bool> moderated;
    std::optional<std::int32_t> imageIndex;
  };

  // One update of a video being generated.
  struct StreamedVideo {
    std::optional<std::int32_t> progress;
    std::optional<std::string> videoURL;
    std::vector<std::string> audioURLs;
    std::optional<bool> moderated;
    std::string imageReference;
    std::string mode;
    std::string modelName;
  };

  // The audio made for a video.
  struct StreamedAudio {
    std::string videoID;
    std::vector<std::string> audioURLs;
  };

  struct ImageDimensions {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
  };

  // The layout payload; `reasoningLayout` is the wire's enumeration value.
  struct Layout {
    int reasoningLayout = 0;
    std::optional<std::int64_t> effort;
    std::optional<std::string> steeringModelID;
  };

  // An inline survey, with its title for the test whether it shows.
  struct SurveyPayload {
    Survey survey;
    std::string title;
  };

  // ---- The payload: at most one is set ----
  std::optional<std::string> token;
  std::optional<Reply> userResponse;
  std::optional<Reply> modelResponse;
  // The query action's type ("skerrin" announces image generation).
  std::optional<std::string> queryActionType;
  // Social-network posts of a search.
  std::optional<std::vector<Post>> posts;
  std::optional<std::vector<WebSearchResult>> webResults;
  std::optional<std::vector<WebSearchResult>> citedWebResults;
  std::optional<std::vector<FollowUpSuggestion>> followUpSuggestions;
  std::optional<StreamedImage> streamedImage;
  // One answer card, as JSON text.
  std::optional<std::string> cardJSON;
  std::optional<std::int32_t> imageAttachmentCount;
  std::optional<ProgressReport> progressReport;
  std::optional<std::vector<MemoryReferenceRaw>> memoryReferences;
  std::optional<ImageDimensions> imageDimensions;
  std::optional<Layout> layout;
  std::optional<StreamedVideo> video;
  std::optional<StreamedAudio> audio;
  std::optional<SurveyPayload> survey;

  // ---- Flags and routing ----
  bool isThinking = false;
  bool isSoftStop = false;
  std::optional<std::string> messageTag;
  std::optional<std::int32_t> messageStepID;
  std::optional<std::string> toolUsageCardID;
  // The response the chunk belongs to; empty when the chunk names none.
  std::string responseID;
};

}  // namespace zorb::models
