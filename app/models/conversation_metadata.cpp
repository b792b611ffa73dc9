/*
 * Reads and writes the conversation record field by field under matching keys; a key changed on
 * one side only would break the round trip.
 */
#include "app/models/conversation_metadata.h"

#include "platform/foundation/json_coding.h"

namespace zorb::models {

ConversationMetadata ConversationMetadata::decode(const foundation::Decoder& decoder) {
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

// An optional keeps an unset flag apart from false: starred = false is written out, while an unset
// starred leaves the key out and reads back as unset.
void ConversationMetadata::encode(foundation::Encoder& encoder) const {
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

}  // namespace zorb::models
