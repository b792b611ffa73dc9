/*
 * Converts a turn detection to and from a one-key JSON object, and adapts that to the shared
 * pointer through which a session holds it. The JsonCoding functions forward to the class and add
 * the null case on writing.
 */
#include "app/voice/realtime/realtime_turn_detection.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

void RealtimeTurnDetection::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("type", type);
}

std::shared_ptr<RealtimeTurnDetection> RealtimeTurnDetection::decodeShared(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  // Passing the optional, even an empty one, selects the explicit constructor; the default one
  // would turn a missing type into "server_vad".
  return std::make_shared<RealtimeTurnDetection>(d.optional<std::string>("type"));
}

}  // namespace zorb::voice

namespace zorb::foundation {

std::shared_ptr<voice::RealtimeTurnDetection> JsonCoding<std::shared_ptr<voice::RealtimeTurnDetection>>::decode(
    const Decoder& d) {
  return voice::RealtimeTurnDetection::decodeShared(d);
}

void JsonCoding<std::shared_ptr<voice::RealtimeTurnDetection>>::encode(
    Encoder& e, const std::shared_ptr<voice::RealtimeTurnDetection>& v) {
  if (v) {
    v->encode(e);
  } else {
    // RealtimeSession::encode tests the pointer first, so its null detections do not get here.
    e.encodeNull();
  }
}

}  // namespace zorb::foundation
