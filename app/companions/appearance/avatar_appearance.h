// AvatarAppearance: a companion's look (outfit, hair style, hair colour and
// stage background, each optional) and AvatarAppearance::Action, one change
// of one aspect of it.
//
// Parts are identified by their `id`; a background by its asset id, every
// generative background by the shared identity "_GEN_". Equality compares
// every member; hashing feeds exactly those members in the same order.
//
// JSON: keys as the members are named; absent optionals are left out when
// writing and read back from a missing key or null; unknown keys are
// ignored. A background is a one-key object, {"generative":{"_0":text}} or
// {"asset":{"_0":id,"prompt":text}}; anything but exactly one of those keys
// fails with "Invalid number of keys found, expected one.". Actions have no
// JSON form and no equality.
//
// Plain values; any thread.
//   AvatarAppearance a;
//   a.outfit = AvatarAppearance::Outfit{.id = "dress", .prompt = "You are wearing a dress"};
//   a.itemIds();         // {"dress"}
//   a.combinedPrompt();  // "\n- You are wearing a dress"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/companions/appearance/color_hsv.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

class ValueHasher;

struct AvatarAppearance {
  // The identity every generative background shares.
  static constexpr const char* kGenerativeBackgroundId = "_GEN_";

  struct Background {
    struct Generative {
      std::string text;
      friend bool operator==(const Generative&, const Generative&) = default;
    };
    struct Asset {
      std::string id;
      std::optional<std::string> prompt;
      friend bool operator==(const Asset&, const Asset&) = default;
    };
    std::variant<Generative, Asset> value;

    static Background generative(std::string text) { return {Generative{std::move(text)}}; }
    static Background asset(std::string id, std::optional<std::string> prompt = std::nullopt) {
      return {Asset{std::move(id), std::move(prompt)}};
    }
    bool isGenerative() const { return std::holds_alternative<Generative>(value); }
    // The asset id, or "_GEN_".
    std::string id() const;

    static Background decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    void hash(ValueHasher& hasher) const;
    friend bool operator==(const Background&, const Background&) = default;
  };

  struct Outfit {
    std::string id;
    std::optional<std::string> prompt;
    std::optional<Background> background;
    std::optional<std::string> musicPrompt;
    std::optional<std::string> functionArgument;

    static Outfit decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    void hash(ValueHasher& hasher) const;
    friend bool operator==(const Outfit&, const Outfit&) = default;
  };

  struct HairStyle {
    std::string id;
    std::optional<std::string> prompt;

    static HairStyle decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    void hash(ValueHasher& hasher) const;
    friend bool operator==(const HairStyle&, const HairStyle&) = default;
  };

  struct HairColor {
    std::string id;
    ColorHSV color;
    ColorHSV uiColor;
    std::optional<std::string> prompt;

    static HairColor decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    void hash(ValueHasher& hasher) const;
    friend bool operator==(const HairColor&, const HairColor&) = default;
  };

  struct ChangeOutfit {
    Outfit outfit;
    bool withEffect = false;
  };
  struct ChangeHairStyle {
    HairStyle hairStyle;
  };
  struct ChangeHairColor {
    HairColor hairColor;
  };
  struct ChangeBackground {
    Background background;
  };
  struct RemoveBackground {};
  using Action = std::variant<ChangeOutfit, ChangeHairStyle, ChangeHairColor, ChangeBackground, RemoveBackground>;

  std::optional<Outfit> outfit;
  std::optional<HairStyle> hairStyle;
  std::optional<HairColor> hairColor;
  std::optional<Background> background;

  // Identities of the present parts: outfit, hair style, hair colour, background.
  std::vector<std::string> itemIds() const;
  // "\n- " and each present prompt (outfit, hair style, hair colour, asset
  // background), run together; empty when none is present.
  std::string combinedPrompt() const;

  static AvatarAppearance decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  std::size_t hashValue() const;
  friend bool operator==(const AvatarAppearance&, const AvatarAppearance&) = default;
};

}  // namespace zorb::companions

template <>
struct std::hash<zorb::companions::AvatarAppearance> {
  std::size_t operator()(const zorb::companions::AvatarAppearance& a) const { return a.hashValue(); }
};
