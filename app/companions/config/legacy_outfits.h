// The older outfit catalogue of the companion configuration, and its outfit
// record, the format a companion's chosen outfit was kept in on the device
// before the current appearance format.
//
// JSON as the members are named, under the companion configuration's coding
// rules (see avatar_config.h). A background request is one of two one-key
// objects, {"generative":{"_0":text}} or {"predefined":{"_0":integer}};
// anything but exactly one of those keys fails with "Invalid number of keys
// found, expected one.". Equality and hashing cover every field.
//
// Plain values; any thread.
//   auto outfit = foundation::JsonDecoder().decode<LegacyAvatarOutfit>(storedText);
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

struct LegacyOutfitBgRequest {
  struct Generative {
    std::string prompt;
    friend bool operator==(const Generative&, const Generative&) = default;
  };
  struct Predefined {
    std::int64_t number = 0;
    friend bool operator==(const Predefined&, const Predefined&) = default;
  };
  std::variant<Generative, Predefined> value;

  static LegacyOutfitBgRequest decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  std::size_t hashValue() const;
  friend bool operator==(const LegacyOutfitBgRequest&, const LegacyOutfitBgRequest&) = default;
};

struct LegacyAvatarOutfitItem {
  std::string id;
  std::optional<std::string> prompt;
  std::optional<LegacyOutfitBgRequest> bg;
  std::optional<std::string> musicPrompt;
  std::optional<std::string> functionArgument;

  static LegacyAvatarOutfitItem decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  std::size_t hashValue() const;
  friend bool operator==(const LegacyAvatarOutfitItem&, const LegacyAvatarOutfitItem&) = default;
};

struct LegacyAvatarOutfit {
  LegacyAvatarOutfitItem item;

  static LegacyAvatarOutfit decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  std::size_t hashValue() const { return item.hashValue(); }
  friend bool operator==(const LegacyAvatarOutfit&, const LegacyAvatarOutfit&) = default;
};

struct LegacyAvatarOutfitMockup {
  LegacyAvatarOutfit outfit;
  std::string description;
  std::string bundleImageName;

  static LegacyAvatarOutfitMockup decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct LegacyOutfitCollection {
  std::string avatarId;
  std::vector<LegacyAvatarOutfitMockup> outfits;

  static LegacyOutfitCollection decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::companions
