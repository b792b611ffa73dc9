/*
 * Reads and writes one companion's look as JSON bytes in the key-value store. The constructor
 * settles the key names and then runs the migration, so `load` and `save` work after any older
 * outfit has been converted. Reading failures end in a fallback, not an error.
 */
#include "app/companions/appearance/controller/avatar_appearance_store.h"

#include <string_view>

#include "app/companions/config/legacy_outfits.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::companions {
namespace {

// The view borrows the bytes, so `data` must stay alive while it is decoded.
std::string_view asText(const foundation::Data& data) {
  return {reinterpret_cast<const char*>(data.data()), data.size()};
}

}  // namespace

// The other keys are built from `baseKey`, which must therefore stay declared first. The migration
// runs last because it needs the keys, `defaults_` and `defaultValue_`.
AvatarAppearanceStore::AvatarAppearanceStore(foundation::UserDefaults& defaults, const std::string& avatarId,
                                             DefaultValue defaultValue)
    : baseKey("animation.avatar." + avatarId + ".outfits"),
      configKey(baseKey + ".active"),
      seenOutfitsKey(baseKey + ".seenIds"),
      versionKey(baseKey + ".version"),
      defaults_(defaults),
      defaultValue_(std::move(defaultValue)) {
  migrateIfNeeded();
}

AvatarAppearance AvatarAppearanceStore::load() const {
  const auto stored = defaults_.object(configKey);
  if (stored) {
    if (const auto* data = stored->get<foundation::Data>()) {
      // A missing value, another type and undecodable JSON all fall through to the default, and
      // nothing is written.
      if (auto appearance = foundation::JsonDecoder().decode<AvatarAppearance>(asText(*data))) return *appearance;
    }
  }
  return defaultValue_();
}

void AvatarAppearanceStore::save(const AvatarAppearance& appearance) {
  Result<std::string> text = foundation::JsonEncoder().encode(appearance);
  if (!text) return;
  defaults_.set(configKey, foundation::Data(text->begin(), text->end()));
}

std::vector<std::string> AvatarAppearanceStore::seenIds() const {
  const auto stored = defaults_.object(seenOutfitsKey);
  if (!stored) return {};
  const auto* list = stored->get<foundation::DefaultsArray>();
  if (!list) return {};
  std::vector<std::string> ids;
  for (const auto& element : *list) {
    const auto* text = element.get<std::string>();
    // A single element that is not text discards the whole list, including ids already collected.
    if (!text) return {};
    ids.push_back(*text);
  }
  return ids;
}

void AvatarAppearanceStore::migrateIfNeeded() {
  const auto storedVersion = defaults_.object(versionKey);
  // A missing or non-integer version counts as 0 and so is migrated.
  const std::int64_t current = storedVersion ? storedVersion->asInteger().value_or(0) : 0;
  if (current >= version) return;
  // Written before the conversion, so the attempt happens once even if there is no data or it does
  // not decode; such data is left untouched.
  defaults_.set(versionKey, version);

  const auto stored = defaults_.object(configKey);
  const auto* data = stored ? stored->get<foundation::Data>() : nullptr;
  if (!data) return;
  auto legacy = foundation::JsonDecoder().decode<LegacyAvatarOutfit>(asText(*data));
  if (!legacy) return;

  const LegacyAvatarOutfitItem& item = legacy->item;
  // Only the outfit is replaced below; the other parts come from the default look.
  AvatarAppearance converted = defaultValue_();
  AvatarAppearance::Outfit outfit{.id = item.id, .prompt = item.prompt, .musicPrompt = item.musicPrompt,
                                  .functionArgument = item.functionArgument};
  if (item.bg) {
    if (const auto* generative = std::get_if<LegacyOutfitBgRequest::Generative>(&item.bg->value)) {
      outfit.background = AvatarAppearance::Background::generative(generative->prompt);
    }
  }
  converted.outfit = std::move(outfit);
  save(converted);
}

}  // namespace zorb::companions
