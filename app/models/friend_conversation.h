// FriendConversation: ties a companion to the conversation held with it. The
// user manager keeps the list under "friendsConversations" in the list text
// form.
//
// Plain value; both JSON keys required.
//
//   auto list = recordFromRawValue<std::vector<FriendConversation>>(stored);
#pragma once

#include <string>

#include "platform/foundation/json_coding.h"

namespace zorb::models {

struct FriendConversation {
  std::string avatarID;
  std::string conversationID;

  static FriendConversation decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    FriendConversation f;
    f.avatarID = d.require<std::string>("avatarID");
    f.conversationID = d.require<std::string>("conversationID");
    return f;
  }
  void encode(foundation::Encoder& encoder) const {
    foundation::KeyedEncoder e(encoder);
    e.set("avatarID", avatarID);
    e.set("conversationID", conversationID);
  }
  friend bool operator==(const FriendConversation&, const FriendConversation&) = default;
};

}  // namespace zorb::models
