// ChatRequest: one chat turn as the app asks for it: the conversation and
// the reply it answers, the text and files, the model, and every switch of
// the turn. The backend turns it into the wire request of an add-response
// call, or of the create-conversation call of a companion's first message,
// and sends it (`ReplyProcedures::addResponse`,
// `createConversationAndRespond`).
//
// Plain value; any thread.
//
//   models::ChatRequest request;
//   request.conversationID = "c-1";
//   request.message = "Hello";
//   request.modelName = "zorb-3";
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/tool_overrides.h"
#include "app/models/zorb_language_model.h"

namespace zorb::models {

struct ChatRequest {
  std::string conversationID;
  // The text sent; none when the turn sends no text (a steered regeneration).
  std::optional<std::string> message;
  std::string modelName;
  ZorbLanguageModelMode modelMode = ZorbLanguageModelMode::unknown;
  std::string parentResponseID;
  std::vector<std::string> fileAttachments;
  std::vector<std::string> webpageURLs;
  std::optional<std::string> imageEditURI;
  ToolOverrides toolOverrides;
  bool disableMemory = false;
  bool forceConcise = false;
  std::string customPersonality;
  bool enableImageGeneration = false;
  std::int32_t imageGenerationCount = 0;
  bool enableNSFW = false;
  bool isKidsMode = false;
  std::optional<std::string> plumbexPreset;
  bool isReasoning = false;
  // The metadata dictionary as JSON text; none sends no metadata.
  std::optional<std::string> metadataJSON;
  // The companion the turn talks to, if any.
  std::optional<std::string> companionID;
};

}  // namespace zorb::models
