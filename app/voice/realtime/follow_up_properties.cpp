#include "app/voice/realtime/follow_up_properties.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

FollowUpProperties FollowUpProperties::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  return FollowUpProperties(d.require<std::string>("followUpType"));
}

void FollowUpProperties::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("followUpType", followUpType);
}

}  // namespace zorb::voice
