// FriendConversation: ties a companion to the conversation held with it. The
// user manager keeps the list under "friendsConversations" in the list text
// form.
//
// Plain value; both JSON keys required.
//
//   auto list = recordFromRawValue<std::vector<FriendConversation>>(stored);
#pragma once

#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct FriendConversation {
  std::string avatarID;
  std::string conversationID;

  static FriendConversation decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const FriendConversation&, const FriendConversation&) = default;
};

}  // namespace zorb::models
