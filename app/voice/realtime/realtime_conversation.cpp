#include "app/voice/realtime/realtime_conversation.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

RealtimeConversation RealtimeConversation::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return RealtimeConversation{d.optional<std::string>("id")};
}

void RealtimeConversation::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("id", id);
}

}  // namespace zorb::voice
