// LumoraPost: a media item of the library together with its saved post.
// Plain value without equality.
#pragma once

#include <optional>

#include "app/models/imagegen/lumora_image.h"

namespace zorb::imagegen {

struct LumoraPost {
  LumoraImage image;
  std::optional<MediaPost> post;
};

}  // namespace zorb::imagegen
