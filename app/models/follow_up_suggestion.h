// FollowUpSuggestion: one suggested follow-up prompt under a reply, held as
// the wire schema's message (label, optional properties and tool overrides,
// unknown fields); equality and hashing cover all of them.
//
//   FollowUpSuggestion s;
//   s->set_label("Tell me more");
#pragma once

#include <string>

#include "app/models/wire_value.h"

namespace zorb_api {
class FollowUpSuggestion;
}  // namespace zorb_api

namespace zorb::models {

using FollowUpSuggestion = WireValue<zorb_api::FollowUpSuggestion>;

// The text the chip shows and sends.
const std::string& followUpLabel(const FollowUpSuggestion& suggestion);
// The type named in the suggestion's properties ("THINK_HARDER", "PLUMBEX",
// ...); "" without properties.
std::string followUpType(const FollowUpSuggestion& suggestion);

}  // namespace zorb::models
