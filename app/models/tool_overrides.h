// ToolOverrides: the tool switches sent with a turn, held as the wire
// schema's message: eight switches, each unset, on or off, and the unknown
// fields. Equal when each switch is unset in both or set alike in both and
// the unknown fields are equal.
//
//   ToolOverrides overrides;  // every switch unset
//   overrides->set_video_gen(true);
//   ToolOverrides noImages = imageGenerationOverrides(false);
#pragma once

#include "app/models/wire_value.h"

namespace zorb_api {
class ToolOverrides;
}  // namespace zorb_api

namespace zorb::models {

using ToolOverrides = WireValue<zorb_api::ToolOverrides>;

// Image generation switched on or off; every other switch unset.
ToolOverrides imageGenerationOverrides(bool on);
// Web search and Vane search both switched on or off; every other switch unset.
ToolOverrides searchOverrides(bool on);
// The overrides with image generation switched on or off; the other
// switches as they are.
ToolOverrides withImageGeneration(ToolOverrides overrides, bool on);
// Whether image (video, audio) generation is switched on: set, and set to on.
bool isImageGenerationOn(const ToolOverrides& overrides);
bool isVideoGenerationOn(const ToolOverrides& overrides);
bool isAudioGenerationOn(const ToolOverrides& overrides);

}  // namespace zorb::models
