/*
 * Reads, writes, hashes and summarises a companion's look. The whole value delegates to its parts,
 * and an outfit delegates in turn to the background it may carry, so a change to one part's keys
 * or hash reaches each place that part is used. Decoding and encoding use the same keys and must
 * change together. Hashing must stay in step with the defaulted equality in the header, since the
 * std::hash specialisation relies on it. The two list-like summaries look just at the top-level
 * parts, not at an outfit's own background.
 */
#include "app/companions/appearance/avatar_appearance.h"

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

// ---- Background ----

std::string AvatarAppearance::Background::id() const {
  if (const auto* asset = std::get_if<Asset>(&value)) return asset->id;
  // Two generative backgrounds with different texts share this id, although they compare unequal.
  return kGenerativeBackgroundId;
}

AvatarAppearance::Background AvatarAppearance::Background::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  // The empty value is a placeholder, a generative background with no text; the failure itself is
  // held by the decoder.
  if (d.failed()) return {};
  const bool hasGenerative = d.contains("generative");
  const bool hasAsset = d.contains("asset");
  // Equal flags mean that neither key or both are present, and one test catches both cases. Other
  // keys are not counted, so an object with "asset" and an unrelated key still decodes.
  if (hasGenerative == hasAsset) {
    decoder.fail(CodingErrorKind::kTypeMismatch, "Invalid number of keys found, expected one.");
    return {};
  }
  if (hasAsset) {
    KeyedDecoder inner = d.nested("asset");
    Asset a;
    a.id = inner.require<std::string>("_0");
    a.prompt = inner.optional<std::string>("prompt");
    return {std::move(a)};
  }
  KeyedDecoder inner = d.nested("generative");
  return generative(inner.require<std::string>("_0"));
}

void AvatarAppearance::Background::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  if (const auto* asset = std::get_if<Asset>(&value)) {
    KeyedEncoder inner(e, "asset");
    inner.set("_0", asset->id);
    inner.setIfPresent("prompt", asset->prompt);
  } else {
    // This branch takes whatever is not an asset, so a third alternative in the variant would make
    // std::get throw here and in hash.
    KeyedEncoder inner(e, "generative");
    inner.set("_0", std::get<Generative>(value).text);
  }
}

void AvatarAppearance::Background::hash(ValueHasher& hasher) const {
  // The alternative's index goes in first, so a generative text and an asset id with the same
  // characters feed different sequences.
  hasher.addInteger(value.index());
  if (const auto* asset = std::get_if<Asset>(&value)) {
    hasher.addText(asset->id);
    hasher.addOptionalText(asset->prompt);
  } else {
    hasher.addText(std::get<Generative>(value).text);
  }
}

// ---- Outfit ----

AvatarAppearance::Outfit AvatarAppearance::Outfit::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  Outfit o;
  o.id = d.require<std::string>("id");
  o.prompt = d.optional<std::string>("prompt");
  // Runs Background::decode on the nested object, so the rule of exactly one key holds here as
  // well.
  o.background = d.optional<Background>("background");
  o.musicPrompt = d.optional<std::string>("musicPrompt");
  o.functionArgument = d.optional<std::string>("functionArgument");
  return o;
}

void AvatarAppearance::Outfit::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.setIfPresent("prompt", prompt);
  e.setIfPresent("background", background);
  e.setIfPresent("musicPrompt", musicPrompt);
  e.setIfPresent("functionArgument", functionArgument);
}

void AvatarAppearance::Outfit::hash(ValueHasher& hasher) const {
  hasher.addText(id);
  hasher.addOptionalText(prompt);
  // The flag marks whether background fields follow, so an outfit without one is told apart from
  // an outfit with one before the music prompt is added.
  hasher.addFlag(background.has_value());
  if (background) background->hash(hasher);
  hasher.addOptionalText(musicPrompt);
  hasher.addOptionalText(functionArgument);
}

// ---- HairStyle ----

AvatarAppearance::HairStyle AvatarAppearance::HairStyle::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  HairStyle h;
  h.id = d.require<std::string>("id");
  h.prompt = d.optional<std::string>("prompt");
  return h;
}

void AvatarAppearance::HairStyle::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.setIfPresent("prompt", prompt);
}

void AvatarAppearance::HairStyle::hash(ValueHasher& hasher) const {
  hasher.addText(id);
  hasher.addOptionalText(prompt);
}

// ---- HairColor ----

AvatarAppearance::HairColor AvatarAppearance::HairColor::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  HairColor h;
  h.id = d.require<std::string>("id");
  h.color = d.require<ColorHSV>("color");
  h.uiColor = d.require<ColorHSV>("uiColor");
  h.prompt = d.optional<std::string>("prompt");
  return h;
}

void AvatarAppearance::HairColor::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("color", color);
  e.set("uiColor", uiColor);
  e.setIfPresent("prompt", prompt);
}

void AvatarAppearance::HairColor::hash(ValueHasher& hasher) const {
  hasher.addText(id);
  // Each colour is reduced to its own hash first, so all four of its components count towards the
  // result.
  hasher.addInteger(color.hashValue());
  hasher.addInteger(uiColor.hashValue());
  hasher.addOptionalText(prompt);
}

// ---- AvatarAppearance ----

std::vector<std::string> AvatarAppearance::itemIds() const {
  // Ids are not deduplicated: a hair style and a hair colour that share an id give it twice. A
  // look with no parts gives an empty list.
  std::vector<std::string> ids;
  if (outfit) ids.push_back(outfit->id);
  if (hairStyle) ids.push_back(hairStyle->id);
  if (hairColor) ids.push_back(hairColor->id);
  if (background) ids.push_back(background->id());
  return ids;
}

std::string AvatarAppearance::combinedPrompt() const {
  std::string out;
  auto add = [&out](const std::optional<std::string>& prompt) {
    // The line break leads each entry, so prompts "A" and "B" give "\n- A\n- B" and the text can
    // be appended to other text as it stands. A prompt that is present but empty still adds its
    // dash.
    if (prompt) out += "\n- " + *prompt;
  };
  if (outfit) add(outfit->prompt);
  if (hairStyle) add(hairStyle->prompt);
  if (hairColor) add(hairColor->prompt);
  if (background) {
    // A generative background's text is not a prompt in this sense and is left out.
    if (const auto* asset = std::get_if<Background::Asset>(&background->value)) add(asset->prompt);
  }
  return out;
}

AvatarAppearance AvatarAppearance::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarAppearance a;
  // All four parts are optional, so an object with none of these keys decodes to a look equal to a
  // default-constructed one.
  a.outfit = d.optional<Outfit>("outfit");
  a.hairStyle = d.optional<HairStyle>("hairStyle");
  a.hairColor = d.optional<HairColor>("hairColor");
  a.background = d.optional<Background>("background");
  return a;
}

void AvatarAppearance::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("outfit", outfit);
  e.setIfPresent("hairStyle", hairStyle);
  e.setIfPresent("hairColor", hairColor);
  e.setIfPresent("background", background);
}

std::size_t AvatarAppearance::hashValue() const {
  ValueHasher hasher;
  // A flag precedes each part, present or not, so the sequence shows which parts are set. Equal
  // looks must feed equal sequences, or unordered containers would fail to find them.
  hasher.addFlag(outfit.has_value());
  if (outfit) outfit->hash(hasher);
  hasher.addFlag(hairStyle.has_value());
  if (hairStyle) hairStyle->hash(hasher);
  hasher.addFlag(hairColor.has_value());
  if (hairColor) hairColor->hash(hasher);
  hasher.addFlag(background.has_value());
  if (background) background->hash(hasher);
  return hasher.value();
}

}  // namespace zorb::companions
