/*
 * Reads and writes a session as a keyed JSON object and compares two sessions. decode, encode and
 * operator== each list the fields by hand, so a new field has to be added to all three, under one
 * key string in the first two. Turn detection, the one field held by pointer, gets its own
 * handling in each.
 */
#include "app/voice/realtime/realtime_session.h"

#include "platform/foundation/json_coding.h"

namespace zorb::voice {

RealtimeSession RealtimeSession::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  RealtimeSession s;
  s.voice = d.optional<std::string>("voice");
  s.enable_search = d.optional<bool>("enable_search");
  s.enable_vision = d.optional<bool>("enable_vision");
  s.enable_vlm_bbox = d.optional<bool>("enable_vlm_bbox");
  // The member initializer has already put a "server_vad" object into `s`. Assigning null when the
  // key is absent removes it, so a decoded session does not gain a detection that the JSON lacked.
  s.turn_detection = d.optional<std::shared_ptr<RealtimeTurnDetection>>("turn_detection").value_or(nullptr);
  s.instructions = d.optional<std::string>("instructions");
  s.custom_prompt = d.optional<std::string>("custom_prompt");
  s.playback_speed = d.optional<double>("playback_speed");
  s.tools = d.optional<std::string>("tools");
  s.keep_context = d.optional<bool>("keep_context");
  s.enable_advanced_listening = d.optional<bool>("enable_advanced_listening");
  s.personality = d.optional<std::string>("personality");
  return s;
}

void RealtimeSession::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("voice", voice);
  e.setIfPresent("enable_search", enable_search);
  e.setIfPresent("enable_vision", enable_vision);
  e.setIfPresent("enable_vlm_bbox", enable_vlm_bbox);
  // The pointer's own coding would write null here, so the test is what leaves the key out.
  if (turn_detection) e.set("turn_detection", turn_detection);
  e.setIfPresent("instructions", instructions);
  e.setIfPresent("custom_prompt", custom_prompt);
  e.setIfPresent("playback_speed", playback_speed);
  e.setIfPresent("tools", tools);
  e.setIfPresent("keep_context", keep_context);
  e.setIfPresent("enable_advanced_listening", enable_advanced_listening);
  e.setIfPresent("personality", personality);
}

bool operator==(const RealtimeSession& a, const RealtimeSession& b) {
  // Compares the objects, not the addresses: two separate "server_vad" objects are equal, two
  // nulls are equal, and one null against an object is not.
  const bool sameDetection = (!a.turn_detection && !b.turn_detection) ||
                             (a.turn_detection && b.turn_detection && *a.turn_detection == *b.turn_detection);
  return a.voice == b.voice && a.enable_search == b.enable_search && a.enable_vision == b.enable_vision &&
         a.enable_vlm_bbox == b.enable_vlm_bbox && sameDetection && a.instructions == b.instructions &&
         a.custom_prompt == b.custom_prompt && a.playback_speed == b.playback_speed && a.tools == b.tools &&
         a.keep_context == b.keep_context && a.enable_advanced_listening == b.enable_advanced_listening &&
         a.personality == b.personality;
}

}  // namespace zorb::voice
