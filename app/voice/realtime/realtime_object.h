// RealtimeObject: what a realtime record is ("object" of items and
// responses). Written and matched by its exact raw value; any other text
// fails the record that holds it.
//
// Plain value; equality and hashing by case.
//
//   fromRawValue<RealtimeObject>("realtime.item");   // RealtimeObject::ITEM
#pragma once

#include <string_view>
#include <utility>

#include "platform/foundation/json_fwd.h"

namespace zorb::voice {

enum class RealtimeObject { CONVERSATION, ITEM, RESPONSE };

}  // namespace zorb::voice

template <>
struct zorb::foundation::RawEnum<zorb::voice::RealtimeObject> {
  static constexpr std::pair<zorb::voice::RealtimeObject, std::string_view> kValues[] = {
      {zorb::voice::RealtimeObject::CONVERSATION, "realtime.conversation"},
      {zorb::voice::RealtimeObject::ITEM, "realtime.item"},
      {zorb::voice::RealtimeObject::RESPONSE, "realtime.response"},
  };
};
