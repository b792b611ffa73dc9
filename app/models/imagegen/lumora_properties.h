// LumoraProperties: the generation settings that travel with an image-feed
// prompt, the "properties" object of the feed's outgoing content.
//
// Keys "flags", "image_reference", "is_image_edit", "skip_upsampler",
// "is_initial", "section_count", "image_model_name", "last_prompt",
// "enable_nsfw", "is_kids_mode". The flags and the five booleans are always
// written and required when read; the optional fields are written only when
// present.
//
// Plain value; equality over every field; hashing in declaration order, the
// flags as an unordered set of pairs.
//
//   LumoraProperties p{.imageModelName = "image_fast"};
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "app/models/hasher.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::imagegen {

struct LumoraProperties {
  std::map<std::string, std::string> flags;
  std::optional<std::string> imageReference;
  bool isImageEdit = false;
  bool skipUpsampler = false;
  bool isInitial = false;
  std::optional<std::int64_t> sectionCount;
  std::optional<std::string> imageModelName;
  std::optional<std::string> lastPrompt;
  bool enableNsfw = false;
  bool isKidsMode = false;

  static LumoraProperties decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

  friend bool operator==(const LumoraProperties&, const LumoraProperties&) = default;
  void hashInto(models::Hasher& h) const;
};

}  // namespace zorb::imagegen
