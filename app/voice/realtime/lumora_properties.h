// LumoraProperties: the generation settings that travel with an image-feed
// prompt, the "properties" object of a realtime content part.
//
// Keys "flags", "image_reference", "is_image_edit", "skip_upsampler",
// "is_initial", "section_count", "image_model_name", "last_prompt",
// "enable_nsfw", "is_kids_mode". The flags and the five Booleans are always
// written and required when read; the optional fields are written only when
// present.
//
// It lives with the realtime records, whose content part carries it, so that
// both senders reach it: the voice layer and the image-generation engine above
// it.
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
#include "platform/foundation/json_coding.h"

namespace zorb::voice {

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

  static LumoraProperties decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    LumoraProperties p;
    p.flags = d.require<std::map<std::string, std::string>>("flags");
    p.imageReference = d.optional<std::string>("image_reference");
    p.isImageEdit = d.require<bool>("is_image_edit");
    p.skipUpsampler = d.require<bool>("skip_upsampler");
    p.isInitial = d.require<bool>("is_initial");
    p.sectionCount = d.optional<std::int64_t>("section_count");
    p.imageModelName = d.optional<std::string>("image_model_name");
    p.lastPrompt = d.optional<std::string>("last_prompt");
    p.enableNsfw = d.require<bool>("enable_nsfw");
    p.isKidsMode = d.require<bool>("is_kids_mode");
    return p;
  }
  void encode(foundation::Encoder& encoder) const {
    foundation::KeyedEncoder e(encoder);
    e.set("flags", flags);
    e.setIfPresent("image_reference", imageReference);
    e.set("is_image_edit", isImageEdit);
    e.set("skip_upsampler", skipUpsampler);
    e.set("is_initial", isInitial);
    e.setIfPresent("section_count", sectionCount);
    e.setIfPresent("image_model_name", imageModelName);
    e.setIfPresent("last_prompt", lastPrompt);
    e.set("enable_nsfw", enableNsfw);
    e.set("is_kids_mode", isKidsMode);
  }

  friend bool operator==(const LumoraProperties&, const LumoraProperties&) = default;

  void hashInto(models::Hasher& h) const {
    // Order-free over the flags: each pair hashed alone, the results summed.
    std::uint64_t flagsHash = 0;
    for (const auto& [name, value] : flags) {
      models::Hasher pair;
      pair.combine(name);
      pair.combine(value);
      flagsHash += pair.finalize();
    }
    h.combine(flagsHash);
    h.combine(imageReference);
    h.combine(isImageEdit);
    h.combine(skipUpsampler);
    h.combine(isInitial);
    h.combine(sectionCount);
    h.combine(imageModelName);
    h.combine(lastPrompt);
    h.combine(enableNsfw);
    h.combine(isKidsMode);
  }
};

}  // namespace zorb::voice
