// ChatRequestInputs: what a send or a regeneration has worked out when it
// builds its request (the conversation and message ids, the model, the
// tools, the metadata dictionary), read by the request builder of
// `ReplyStreamStarter` and the analytics of a send. Kept out of
// chat_view_model.h so the screens that include the view model do not
// compile the JSON library.
//
// A plain value; made and read on the main loop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/models/composition.h"
#include "app/models/zorb_language_model.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat {

struct ChatRequestInputs {
  std::string conversationLocalID;
  std::string conversationID;
  std::string userMessageLocalID;
  std::string replyLocalID;
  // The text the request is about; with steering no text is sent.
  std::string text;
  bool sendsText = true;
  std::vector<std::string> fileIDs;
  std::optional<std::string> imageEditURI;
  std::string modelName;
  models::ZorbLanguageModelMode modelMode = models::ZorbLanguageModelMode::unknown;
  std::string parentResponseID;
  models::ToolOverrides toolOverrides;
  std::optional<models::Composition::Properties::Capability> capability;
  // The companion selected in the conversation store when the request is built.
  std::optional<std::string> companionID;
  std::int64_t imageLimit = 0;
  // The metadata dictionary (the Lumora override and the steering keys).
  foundation::Json metadata = foundation::Json::object();
  // For the analytics and the combined path of a send.
  models::Composition composition;
  std::string event;
};

}  // namespace zorb::chat
