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
#include "platform/foundation/json_coding.h"

namespace zorb::voice {

struct RealtimeResponse {
  std::optional<std::string> id;
  std::optional<RealtimeObject> object;
  std::optional<RealtimeStatus> status;

  static RealtimeResponse decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    RealtimeResponse r;
    r.id = d.optional<std::string>("id");
    r.object = d.optional<RealtimeObject>("object");
    r.status = d.optional<RealtimeStatus>("status");
    return r;
  }
  void encode(foundation::Encoder& encoder) const {
    foundation::KeyedEncoder e(encoder);
    e.setIfPresent("id", id);
    e.setIfPresent("object", object);
    e.setIfPresent("status", status);
  }

  friend bool operator==(const RealtimeResponse&, const RealtimeResponse&) = default;
};

}  // namespace zorb::voice
