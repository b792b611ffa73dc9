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
#include "platform/foundation/json_coding.h"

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

  static ConversationMetadata decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    ConversationMetadata m;
    m.conversationId = d.require<std::string>("conversationId");
    m.title = d.optional<std::string>("title");
    m.starred = d.optional<bool>("starred");
    m.createTime = d.require<Date>("createTime");
    m.modifyTime = d.optional<Date>("modifyTime");
    m.systemPromptName = d.optional<std::string>("systemPromptName");
    m.temporary = d.optional<bool>("temporary");
    m.mediaTypes = d.optional<std::vector<std::string>>("mediaTypes");
    return m;
  }

  void encode(foundation::Encoder& encoder) const {
    foundation::KeyedEncoder e(encoder);
    e.set("conversationId", conversationId);
    e.setIfPresent("title", title);
    e.setIfPresent("starred", starred);
    e.set("createTime", createTime);
    e.setIfPresent("modifyTime", modifyTime);
    e.setIfPresent("systemPromptName", systemPromptName);
    e.setIfPresent("temporary", temporary);
    e.setIfPresent("mediaTypes", mediaTypes);
  }

  friend bool operator==(const ConversationMetadata&, const ConversationMetadata&) = default;
};

}  // namespace zorb::models
