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

}  // namespace zorb::models
