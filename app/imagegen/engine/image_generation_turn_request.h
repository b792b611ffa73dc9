// The request of one generation turn over a chat conversation (a video made
// from a picture, more sound for a video, an edit instruction for an uploaded
// picture) and the pieces the turns share to build it: the empty
// conversation a turn starts, the user's message and the reply placeholder,
// and the conversation put first in the store's list.
//
// Private to LumoraGenerationTurns's turn sources; main loop.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/imagegen/engine/lumora_generation_turns.h"
#include "app/models/conversation.h"
#include "app/models/message.h"

namespace zorb::chat {
class ConversationsManager;
}

namespace zorb::imagegen {

// What differs between the three generation turns.
struct LumoraGenerationTurns::TurnRequest {
  enum class Kind { video, audio, imageEdit };
  Kind kind = Kind::video;
  std::string conversationLocalID;
  std::string conversationID;
  std::string parentResponseID;
  std::vector<std::string> fileAttachments;
  std::string text;
  std::optional<foundation::Json> metadata;
  std::string userMessageLocalID;
  std::string replyLocalID;
  // Video turns: the picture and its post; edit turns: the asset.
  std::optional<std::string> imageURL;
  std::optional<std::string> mediaPostID;
  std::optional<std::string> imageAssetID;
};

std::string uuid();

std::string orNil(const std::optional<std::string>& value);

// "true" or "false", for the log and the analytics properties.
std::string boolText(bool value);

// A generation refused for the user's quota.
bool isResourceExhausted(const Error& error);

models::Conversation emptyConversation(std::optional<std::string> conversationID, bool isTemporary,
                                       foundation::Date now);

// The user's message of a generation turn and the reply placeholder under it.
std::pair<models::Message, models::Message> turnMessages(const std::string& text, foundation::Date now);

void insertAtFront(chat::ConversationsManager& store, models::Conversation conversation);

}  // namespace zorb::imagegen
