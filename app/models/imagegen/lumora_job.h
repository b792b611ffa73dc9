// LumoraJob: one generation job of the feed with its pictures and prompt.
// Plain value; equality over every field.
#pragma once

#include <string>
#include <vector>

#include "app/models/imagegen/lumora_image.h"

namespace zorb::imagegen {

struct LumoraJob {
  std::string id;
  std::vector<LumoraImage> images;
  LumoraPrompt prompt;
  bool isPlaceholder = false;
  bool isCarriedOver = false;
  friend bool operator==(const LumoraJob&, const LumoraJob&) = default;
};

}  // namespace zorb::imagegen
