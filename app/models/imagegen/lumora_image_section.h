// LumoraImageSection: one row of the feed: the server's section id, its
// pictures in order and the prompt that made them.
// Plain value; equality over every field.
#pragma once

#include <cstdint>
#include <vector>

#include "app/models/imagegen/lumora_image.h"

namespace zorb::imagegen {

struct LumoraImageSection {
  std::int64_t id = 0;
  std::vector<LumoraImage> images;
  LumoraPrompt prompt;
  friend bool operator==(const LumoraImageSection&, const LumoraImageSection&) = default;
};

}  // namespace zorb::imagegen
