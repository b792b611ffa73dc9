// FollowUpSuggestion: one suggested follow-up prompt under a reply, held as
// the wire schema's message (label, optional properties and tool overrides,
// unknown fields); equality and hashing cover all of them.
//
//   FollowUpSuggestion s;
//   s->set_label("Tell me more");
#pragma once

#include "app/models/wire_value.h"

namespace zorb_api {
class FollowUpSuggestion;
}  // namespace zorb_api

namespace zorb::models {

using FollowUpSuggestion = WireValue<zorb_api::FollowUpSuggestion>;

}  // namespace zorb::models
