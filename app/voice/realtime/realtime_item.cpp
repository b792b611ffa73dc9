#include "app/voice/realtime/realtime_item.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

RealtimeContent RealtimeContent::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  RealtimeContent c;
  c.type = d.optional<InputType>("type");
  c.transcript = d.optional<std::string>("transcript");
  c.audio = d.optional<std::string>("audio");
  c.text = d.optional<std::string>("text");
  c.requestId = d.optional<std::string>("requestId");
  c.properties = d.optional<LumoraProperties>("properties");
  return c;
}

void RealtimeContent::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("type", type);
  e.setIfPresent("transcript", transcript);
  e.setIfPresent("audio", audio);
  e.setIfPresent("text", text);
  e.setIfPresent("requestId", requestId);
  e.setIfPresent("properties", properties);
}

RealtimeItem RealtimeItem::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  RealtimeItem i;
  i.id = d.optional<std::string>("id");
  i.object = d.optional<RealtimeObject>("object");
  i.type = d.optional<ItemType>("type");
  i.status = d.optional<RealtimeStatus>("status");
  i.role = d.optional<ItemRole>("role");
  i.content = d.optional<std::vector<RealtimeContent>>("content");
  return i;
}

void RealtimeItem::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("id", id);
  e.setIfPresent("object", object);
  e.setIfPresent("type", type);
  e.setIfPresent("status", status);
  e.setIfPresent("role", role);
  e.setIfPresent("content", content);
}

}  // namespace zorb::voice
