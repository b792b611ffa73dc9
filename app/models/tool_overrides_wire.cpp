#include "app/models/tool_overrides.h"

#include "zorb_api/chat.pb.h"

namespace zorb::models {

ToolOverrides imageGenerationOverrides(bool on) {
  ToolOverrides overrides;
  overrides->set_image_gen(on);
  return overrides;
}

ToolOverrides searchOverrides(bool on) {
  ToolOverrides overrides;
  overrides->set_web_search(on);
  overrides->set_vane_search(on);
  return overrides;
}

bool isImageGenerationOn(const ToolOverrides& overrides) { return overrides->has_image_gen() && overrides->image_gen(); }

bool isVideoGenerationOn(const ToolOverrides& overrides) { return overrides->has_video_gen() && overrides->video_gen(); }

bool isAudioGenerationOn(const ToolOverrides& overrides) { return overrides->has_audio_gen() && overrides->audio_gen(); }

ToolOverrides withImageGeneration(ToolOverrides overrides, bool on) {
  overrides->set_image_gen(on);
  return overrides;
}

}  // namespace zorb::models
