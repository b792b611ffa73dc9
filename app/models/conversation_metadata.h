// ConversationMetadata: the list-level record of a conversation that the
// single-conversation lookup returns and a reply's memory reference carries
// once its conversation is loaded.
//
// Plain value; equality over all fields. JSON keys are the field names; the
// id and creation time are required, the rest are written only when set.
// Dates follow the date strategy of the coder in use.
//
//   auto meta = JsonDecoder().decode<ConversationMetadata>(text);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct ConversationMetadata {
  std::string conversationId;
  std::optional<std::string> title;
  std::optional<bool> starred;
  Date createTime;
  std::optional<Date> modifyTime;
  std::optional<std::string> systemPromptName;
  std::optional<bool> temporary;
  std::optional<std::vector<std::string>> mediaTypes;

  static ConversationMetadata decode(const foundation::Decoder& decoder);

  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const ConversationMetadata&, const ConversationMetadata&) = default;
};

}  // namespace zorb::models
