// RealtimeResponse: the header of a response the realtime server starts, the
// "response" object of "response.created" and "response.done"; the app reads
// its `id`.
//
// Optional fields, written only when present; a wrong type or an enumeration
// value outside its table fails the event. Plain value with equality.
//
//   RealtimeResponse r{.id = "resp_1", .status = RealtimeStatus::IN_PROGRESS};
#pragma once

#include <optional>
#include <string>

#include "app/voice/realtime/realtime_object.h"
#include "app/voice/realtime/realtime_status.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

struct RealtimeResponse {
  std::optional<std::string> id;
  std::optional<RealtimeObject> object;
  std::optional<RealtimeStatus> status;

  static RealtimeResponse decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const RealtimeResponse&, const RealtimeResponse&) = default;
};

}  // namespace zorb::voice
