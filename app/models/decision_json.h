// The JSON form of a research decision: {"action": <case name>,
// "action_input": {...}}. Reading also accepts "web_search" as the web-search
// action; writing always uses the case's own name. An action outside the
// known ones fails with a data-corrupted error at "action" whose description
// is "Invalid action type: " and the action text.
//
//   auto decision = JsonDecoder().decode<PlumbexItem::Decision>(chunkToken);
#pragma once

#include "app/models/plumbex_item.h"
#include "platform/foundation/json_fwd.h"

template <>
struct zorb::foundation::JsonCoding<zorb::models::PlumbexItem::Decision> {
  static zorb::models::PlumbexItem::Decision decode(const Decoder& decoder);
  static void encode(Encoder& encoder, const zorb::models::PlumbexItem::Decision& decision);
};
