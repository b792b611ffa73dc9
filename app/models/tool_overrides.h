// ToolOverrides: the tool switches sent with a turn, held as the wire
// schema's message: eight switches, each unset, on or off, and the unknown
// fields. Equal when each switch is unset in both or set alike in both and
// the unknown fields are equal.
//
//   ToolOverrides overrides;  // every switch unset
//   overrides->set_video_gen(true);
//   ToolOverrides noImages = imageGenerationOverrides(false);
#pragma once

#include <string>
#include <vector>

#include "app/models/wire_value.h"

namespace zorb_api {
class ToolOverrides;
}  // namespace zorb_api

namespace zorb::models {

using ToolOverrides = WireValue<zorb_api::ToolOverrides>;

// Image (video, audio) generation switched on or off; every other switch
// unset.
ToolOverrides imageGenerationOverrides(bool on);
ToolOverrides videoGenerationOverrides(bool on);
ToolOverrides audioGenerationOverrides(bool on);
// Web search and Vane search both switched on or off; every other switch unset.
ToolOverrides searchOverrides(bool on);
// The overrides with image generation switched on or off; the other
// switches as they are.
ToolOverrides withImageGeneration(ToolOverrides overrides, bool on);
// Whether image (video, audio) generation is switched on: set, and set to on.
bool isImageGenerationOn(const ToolOverrides& overrides);
bool isVideoGenerationOn(const ToolOverrides& overrides);
bool isAudioGenerationOn(const ToolOverrides& overrides);
// The wire names of the switches that are set, on or off, in this order:
// "image_gen", "web_search", "vane_search", "trends_search",
// "vane_media_search", "vane_post_analyze" (video and audio generation are
// never listed).
std::vector<std::string> switchedToolNames(const ToolOverrides& overrides);

}  // namespace zorb::models
