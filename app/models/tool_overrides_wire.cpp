/*
 * Builds and reads tool overrides held as a protobuf message. The message's field presence tells
 * an unset switch from one set to off, and the functions here keep the two apart.
 */
#include "app/models/tool_overrides.h"

#include "zorb_api/chat.pb.h"

namespace zorb::models {

ToolOverrides imageGenerationOverrides(bool on) {
  ToolOverrides overrides;
  // Setting the field to false still marks it present, so off is an override and not the same as
  // unset.
  overrides->set_image_gen(on);
  return overrides;
}

ToolOverrides videoGenerationOverrides(bool on) {
  ToolOverrides overrides;
  overrides->set_video_gen(on);
  return overrides;
}

ToolOverrides audioGenerationOverrides(bool on) {
  ToolOverrides overrides;
  overrides->set_audio_gen(on);
  return overrides;
}

ToolOverrides searchOverrides(bool on) {
  ToolOverrides overrides;
  overrides->set_web_search(on);
  overrides->set_vane_search(on);
  return overrides;
}

// False both for an unset switch and for one set to off; has_image_gen() alone tells those apart.
bool isImageGenerationOn(const ToolOverrides& overrides) { return overrides->has_image_gen() && overrides->image_gen(); }

bool isVideoGenerationOn(const ToolOverrides& overrides) { return overrides->has_video_gen() && overrides->video_gen(); }

bool isAudioGenerationOn(const ToolOverrides& overrides) { return overrides->has_audio_gen() && overrides->audio_gen(); }

std::vector<std::string> switchedToolNames(const ToolOverrides& o) {
  std::vector<std::string> tools;
  // Presence alone decides, so the result of searchOverrides(false) lists "web_search" and
  // "vane_search".
  if (o->has_image_gen()) tools.push_back("image_gen");
  if (o->has_web_search()) tools.push_back("web_search");
  if (o->has_vane_search()) tools.push_back("vane_search");
  if (o->has_trends_search()) tools.push_back("trends_search");
  if (o->has_vane_media_search()) tools.push_back("vane_media_search");
  if (o->has_vane_post_analyze()) tools.push_back("vane_post_analyze");
  return tools;
}

ToolOverrides withImageGeneration(ToolOverrides overrides, bool on) {
  // Replaces an earlier image generation setting and leaves the other switches as they came in.
  overrides->set_image_gen(on);
  return overrides;
}

}  // namespace zorb::models
