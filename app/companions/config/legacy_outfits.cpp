/*
 * Reads and writes the older outfit records as keyed JSON and hashes the ones that can be
 * compared. The records nest: a collection holds mockups, a mockup an outfit, an outfit an item,
 * and an item may hold a background request, each level leaving its members to their own decode
 * and encode. Failures travel through the decoder, not through the returned value. The key strings
 * in each decode and encode pair must stay the same, or stored text no longer reads back.
 */
#include "app/companions/config/legacy_outfits.h"

#include "app/companions/appearance/value_hasher.h"
#include "platform/foundation/json_coding.h"

namespace zorb::companions {
namespace {

using foundation::CodingErrorKind;
using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

}  // namespace

LegacyOutfitBgRequest LegacyOutfitBgRequest::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  if (d.failed()) return {};
  const bool hasGenerative = d.contains("generative");
  const bool hasPredefined = d.contains("predefined");
  // The flags are equal when both keys are there or neither is. Other keys are not counted, so an
  // extra one beside "generative" does not fail here. The empty request returned on failure holds
  // a Generative with no text, so it can't be told from a real one by its value.
  if (hasGenerative == hasPredefined) {
    decoder.fail(CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one.");
    return {};
  }
  if (hasPredefined) return {Predefined{d.nested("predefined").require<std::int64_t>("_0")}};
  return {Generative{d.nested("generative").require<std::string>("_0")}};
}

void LegacyOutfitBgRequest::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  if (const auto* predefined = std::get_if<Predefined>(&value)) {
    KeyedEncoder inner(e, "predefined");
    inner.set("_0", predefined->number);
  } else {
    KeyedEncoder inner(e, "generative");
    // With two alternatives, whatever is not Predefined must be Generative; a third would make
    // std::get throw here and in hashValue.
    inner.set("_0", std::get<Generative>(value).prompt);
  }
}

std::size_t LegacyOutfitBgRequest::hashValue() const {
  ValueHasher hasher;
  // The alternative's index goes in ahead of its content, 0 for Generative and 1 for Predefined,
  // so the kind counts towards the hash as it does towards equality.
  hasher.addInteger(value.index());
  if (const auto* predefined = std::get_if<Predefined>(&value)) {
    // The cast wraps negative numbers, -1 becoming the largest 64-bit value, and keeps different
    // numbers different.
    hasher.addInteger(static_cast<std::uint64_t>(predefined->number));
  } else {
    hasher.addText(std::get<Generative>(value).prompt);
  }
  return hasher.value();
}

LegacyAvatarOutfitItem LegacyAvatarOutfitItem::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  LegacyAvatarOutfitItem item;
  item.id = d.require<std::string>("id");
  item.prompt = d.optional<std::string>("prompt");
  item.bg = d.optional<LegacyOutfitBgRequest>("bg");
  item.musicPrompt = d.optional<std::string>("musicPrompt");
  item.functionArgument = d.optional<std::string>("functionArgument");
  return item;
}

void LegacyAvatarOutfitItem::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.setIfPresent("prompt", prompt);
  e.setIfPresent("bg", bg);
  e.setIfPresent("musicPrompt", musicPrompt);
  e.setIfPresent("functionArgument", functionArgument);
}

std::size_t LegacyAvatarOutfitItem::hashValue() const {
  ValueHasher hasher;
  hasher.addText(id);
  hasher.addOptionalText(prompt);
  // The flag marks whether a background follows, so an absent one adds something of its own to the
  // hash. A field added to the item belongs here too, since the defaulted equality will compare
  // it.
  hasher.addFlag(bg.has_value());
  if (bg) hasher.addInteger(bg->hashValue());
  hasher.addOptionalText(musicPrompt);
  hasher.addOptionalText(functionArgument);
  return hasher.value();
}

LegacyAvatarOutfit LegacyAvatarOutfit::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  return {d.require<LegacyAvatarOutfitItem>("item")};
}

void LegacyAvatarOutfit::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("item", item);
}

LegacyAvatarOutfitMockup LegacyAvatarOutfitMockup::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  LegacyAvatarOutfitMockup m;
  m.outfit = d.require<LegacyAvatarOutfit>("outfit");
  m.description = d.require<std::string>("description");
  m.bundleImageName = d.require<std::string>("bundleImageName");
  return m;
}

void LegacyAvatarOutfitMockup::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("outfit", outfit);
  e.set("description", description);
  e.set("bundleImageName", bundleImageName);
}

LegacyOutfitCollection LegacyOutfitCollection::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  LegacyOutfitCollection c;
  c.avatarId = d.require<std::string>("avatarId");
  c.outfits = d.require<std::vector<LegacyAvatarOutfitMockup>>("outfits");
  return c;
}

void LegacyOutfitCollection::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("avatarId", avatarId);
  e.set("outfits", outfits);
}

}  // namespace zorb::companions
