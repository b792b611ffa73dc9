// ToolOverrides: the tool switches sent with a turn, held as the wire
// schema's message: eight switches, each unset, on or off, and the unknown
// fields. Equal when each switch is unset in both or set alike in both and
// the unknown fields are equal.
//
//   ToolOverrides overrides;  // every switch unset
//   overrides->set_video_gen(true);
#pragma once

#include "app/models/wire_value.h"

namespace zorb_api {
class ToolOverrides;
}  // namespace zorb_api

namespace zorb::models {

using ToolOverrides = WireValue<zorb_api::ToolOverrides>;

}  // namespace zorb::models
