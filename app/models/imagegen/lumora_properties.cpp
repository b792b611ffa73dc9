/*
 * Reads, writes and hashes the settings sent with a prompt. Decoding and encoding name the same
 * keys with the same split into required and optional, so what one writes the other accepts. A new
 * field has to be entered by hand in both and in the hash, while the defaulted equality picks it
 * up by itself.
 */
#include "app/models/imagegen/lumora_properties.h"

#include "platform/foundation/json_coding.h"

namespace zorb::imagegen {

LumoraProperties LumoraProperties::decode(const foundation::Decoder& decoder) {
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

void LumoraProperties::encode(foundation::Encoder& encoder) const {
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

void LumoraProperties::hashInto(models::Hasher& h) const {
  // Order-free over the flags: each pair hashed alone, the results summed.
  std::uint64_t flagsHash = 0;
  for (const auto& [name, value] : flags) {
    // A fresh hasher per pair keeps its result independent of the other pairs. Each text feeds its
    // length first, so "a" with "bc" and "ab" with "c" feed different bytes.
    models::Hasher pair;
    pair.combine(name);
    pair.combine(value);
    // Unsigned addition wraps on overflow, which does no harm in a hash; without flags the sum
    // stays 0.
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

}  // namespace zorb::imagegen
