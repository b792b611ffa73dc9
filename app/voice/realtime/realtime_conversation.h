// RealtimeConversation: the conversation the realtime server created, the
// "conversation" object of "conversation.created"; {} decodes with no id.
//
// Plain value with equality.
//
//   RealtimeConversation c{.id = "conv_1"};
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct RealtimeConversation {
  std::optional<std::string> id;

  static RealtimeConversation decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const RealtimeConversation&, const RealtimeConversation&) = default;
};

}  // namespace zorb::voice
