#include "app/voice/realtime/realtime_follow_up_suggestion.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

std::shared_ptr<FollowUpSuggestion> FollowUpSuggestion::decodeShared(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  auto properties = std::make_shared<FollowUpProperties>(d.require<FollowUpProperties>("properties"));
  std::string label = d.require<std::string>("label");
  return std::make_shared<FollowUpSuggestion>(std::move(label), std::move(properties));
}

void FollowUpSuggestion::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("properties", properties ? *properties : FollowUpProperties());
  e.set("label", label);
}

}  // namespace zorb::voice

namespace zorb::foundation {

std::shared_ptr<voice::FollowUpSuggestion> JsonCoding<std::shared_ptr<voice::FollowUpSuggestion>>::decode(
    const Decoder& d) {
  return voice::FollowUpSuggestion::decodeShared(d);
}

void JsonCoding<std::shared_ptr<voice::FollowUpSuggestion>>::encode(
    Encoder& e, const std::shared_ptr<voice::FollowUpSuggestion>& v) {
  if (v) {
    v->encode(e);
  } else {
    e.encodeNull();
  }
}

}  // namespace zorb::foundation
