// Outfit bundles: what differs between the two dressable companions, Mirel
// ("mirel") and the adult Pelko ("bad_tolbek"): the appearance used before
// the user changed anything, the engine effects played when the appearance
// editor opens and closes, and the rule that turns an appearance into the
// engine configuration the character is loaded with.
//
// A bundle plays two roles, AvatarAppearanceBundle and
// AvatarEngineConfigurationFactory; both bundles take both, and the
// appearance controller holds the same bundle in both roles.
//
// Immutable values; any thread.
//   auto bundle = makeOutfitBundle("mirel", extras.appearanceFor("mirel")->collection());
//   auto configuration = bundle->configuration(bundle->defaultAppearance());
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "app/companions/animation/avatar_engine_configuration.h"
#include "app/companions/appearance/avatar_appearance.h"
#include "app/companions/appearance/avatar_appearance_mockup.h"

namespace zorb::companions {

class AvatarAppearanceBundle {
 public:
  virtual ~AvatarAppearanceBundle() = default;
  // Read anew each time: used when nothing usable is stored.
  virtual AvatarAppearance defaultAppearance() const = 0;
  virtual std::int64_t fittingStartEffect() const = 0;
  virtual std::int64_t fittingEndEffect() const = 0;
};

class AvatarEngineConfigurationFactory {
 public:
  virtual ~AvatarEngineConfigurationFactory() = default;
  virtual AvatarEngineConfiguration configuration(const AvatarAppearance& appearance) const = 0;
};

// A bundle in both roles.
class OutfitBundle : public AvatarAppearanceBundle, public AvatarEngineConfigurationFactory {};

// Mirel: effects 13 and 14; her built-in look, wearing the catalogue's first
// outfit when it offers any; hair id and colour sent to the engine.
class MirelOutfitBundle final : public OutfitBundle {
 public:
  explicit MirelOutfitBundle(AvatarAppearanceMockupCollection collection) : collection_(std::move(collection)) {}

  // Dress "eee1c464-…", hair "bff6ae3e-…", colour (31, 67, 75, 0.8), no background.
  static AvatarAppearance builtInAppearance();

  AvatarAppearance defaultAppearance() const override;
  std::int64_t fittingStartEffect() const override { return 13; }
  std::int64_t fittingEndEffect() const override { return 14; }
  AvatarEngineConfiguration configuration(const AvatarAppearance& appearance) const override;

  const AvatarAppearanceMockupCollection& collection() const { return collection_; }

 private:
  AvatarAppearanceMockupCollection collection_;
};

// The adult Pelko: effects 2 and 3; outfit "e5b1062a-…" only; no hair in the
// engine configuration, a generative background sent as "_GEN_".
class BadPelkoOutfitBundle final : public OutfitBundle {
 public:
  AvatarAppearance defaultAppearance() const override;
  std::int64_t fittingStartEffect() const override { return 2; }
  std::int64_t fittingEndEffect() const override { return 3; }
  AvatarEngineConfiguration configuration(const AvatarAppearance& appearance) const override;
};

// The bundle of a companion id: Mirel's with the catalogue, the adult
// Pelko's, or none for every other companion.
std::shared_ptr<const OutfitBundle> makeOutfitBundle(std::string_view avatarId,
                                                     const AvatarAppearanceMockupCollection& collection);

}  // namespace zorb::companions
