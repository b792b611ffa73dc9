/*
 * Reads and writes the pair of ids as a keyed object; the key spellings must match in both
 * directions, since decoding requires each key that encoding writes.
 */
#include "app/models/friend_conversation.h"

#include "platform/foundation/json_coding.h"

namespace zorb::models {

FriendConversation FriendConversation::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  FriendConversation f;
  f.avatarID = d.require<std::string>("avatarID");
  f.conversationID = d.require<std::string>("conversationID");
  return f;
}

void FriendConversation::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("avatarID", avatarID);
  e.set("conversationID", conversationID);
}

}  // namespace zorb::models
