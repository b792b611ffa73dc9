// RealtimeTurnDetection: how the realtime server tells that the user's turn
// has ended, the "turn_detection" object of a session ({"type": "server_vad"}).
//
// Shared by reference: copies of a session hold the same object (the app
// never changes one after making or decoding it). Made without a type, it
// takes "server_vad"; decoded, the type is what the JSON says (absent when
// absent). Equality compares the types.
//
//   auto detection = std::make_shared<RealtimeTurnDetection>();   // type "server_vad"
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

class RealtimeTurnDetection {
 public:
  static constexpr const char* kServerVad = "server_vad";

  RealtimeTurnDetection() : type(kServerVad) {}
  explicit RealtimeTurnDetection(std::optional<std::string> t) : type(std::move(t)) {}

  std::optional<std::string> type;

  void encode(foundation::Encoder& encoder) const;
  static std::shared_ptr<RealtimeTurnDetection> decodeShared(const foundation::Decoder& decoder);

  friend bool operator==(const RealtimeTurnDetection&, const RealtimeTurnDetection&) = default;
};

}  // namespace zorb::voice

// A session holds its turn detection by shared pointer; null is absent.
template <>
struct zorb::foundation::JsonCoding<std::shared_ptr<zorb::voice::RealtimeTurnDetection>> {
  static std::shared_ptr<zorb::voice::RealtimeTurnDetection> decode(const Decoder& d);
  static void encode(Encoder& e, const std::shared_ptr<zorb::voice::RealtimeTurnDetection>& v);
};
