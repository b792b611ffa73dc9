// AvatarConfigExtras: the value of the dynamic config
// "avatar_config_extras": per companion id the appearance catalogue, and the
// older outfit catalogue. Coded by the companion configuration's rules (see
// avatar_config.h); a bad entry anywhere fails the whole extras.
//
// Plain value; any thread.
//   if (auto* entry = extras.appearanceFor("mirel")) auto collection = entry->collection();
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/companions/appearance/avatar_appearance_mockup.h"
#include "app/companions/config/legacy_outfits.h"

namespace zorb::companions {

struct AvatarConfigExtras {
  // One companion's catalogue; an unset list is an empty catalogue of its kind.
  struct AppearanceCollection {
    std::optional<std::vector<OutfitMockup>> outfits;
    std::optional<std::vector<HairStyleMockup>> hairStyles;
    std::optional<std::vector<AvatarAppearance::HairColor>> hairColors;
    std::optional<std::vector<BackgroundMockup>> backgrounds;

    // The catalogue with every unset list as an empty one.
    AvatarAppearanceMockupCollection collection() const;

    static AppearanceCollection decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
  };

  static constexpr const char* kTypeName = "AvatarConfigExtras";

  // Made, copied and destroyed out of line: the record holds many lists of
  // records, whose copying would otherwise be compiled wherever one is copied.
  AvatarConfigExtras();
  AvatarConfigExtras(const AvatarConfigExtras&);
  AvatarConfigExtras(AvatarConfigExtras&&) noexcept;
  AvatarConfigExtras& operator=(const AvatarConfigExtras&);
  AvatarConfigExtras& operator=(AvatarConfigExtras&&) noexcept;
  ~AvatarConfigExtras();

  std::optional<std::map<std::string, AppearanceCollection>> appearance;
  std::optional<std::vector<LegacyOutfitCollection>> outfits;

  // The catalogue of a companion id; none without the table or the entry.
  const AppearanceCollection* appearanceFor(const std::string& avatarId) const;

  static AvatarConfigExtras decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::companions
