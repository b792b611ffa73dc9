#include "app/voice/realtime/realtime_response.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

RealtimeResponse RealtimeResponse::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  RealtimeResponse r;
  r.id = d.optional<std::string>("id");
  r.object = d.optional<RealtimeObject>("object");
  r.status = d.optional<RealtimeStatus>("status");
  return r;
}

void RealtimeResponse::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("id", id);
  e.setIfPresent("object", object);
  e.setIfPresent("status", status);
}

}  // namespace zorb::voice
