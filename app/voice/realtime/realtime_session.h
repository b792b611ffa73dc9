// RealtimeSession: the session configuration of a realtime voice conversation,
// the "session" object of "session.update" (and of what the server echoes).
//
// Every field is optional and written only when present, under its own name.
// A session made in code gets turn detection "server_vad" unless one is given
// (so every session the app sends carries {"turn_detection":{"type":"server_vad"}});
// a decoded one keeps what the JSON holds. A present value of the wrong JSON
// type fails the session, and with it the event.
//
// A value record; `turn_detection` is shared between copies.
//
//   RealtimeSession s;
//   s.playback_speed = 1.25;   // {"playback_speed":1.25,"turn_detection":{"type":"server_vad"}}
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/voice/realtime/realtime_turn_detection.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct RealtimeSession {
  std::optional<std::string> voice;
  std::optional<bool> enable_search;
  std::optional<bool> enable_vision;
  std::optional<bool> enable_vlm_bbox;
  std::shared_ptr<RealtimeTurnDetection> turn_detection = std::make_shared<RealtimeTurnDetection>();
  std::optional<std::string> instructions;
  std::optional<std::string> custom_prompt;
  std::optional<double> playback_speed;
  std::optional<std::string> tools;
  std::optional<bool> keep_context;
  std::optional<bool> enable_advanced_listening;
  std::optional<std::string> personality;

  static RealtimeSession decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  // Field by field; turn detections compare by their type.
  friend bool operator==(const RealtimeSession& a, const RealtimeSession& b);
};

}  // namespace zorb::voice
