// Color: an RGBA colour, either fixed or dynamic (a different value in light
// and dark appearance, or computed from the trait collection).
//
// A value; any thread. Components are 0..1 in the colour's colour space
// (sRGB unless made with `ColorSpace::displayP3`); `toSRGB` converts for
// drawing. A dynamic colour answers its light appearance from the component
// accessors; `resolved(traits)` gives the fixed colour for an environment.
// The system colours' light and dark values are written down once, in
// system_color.cpp.
//
//   Color accent = *Color::fromHex("#FF4400");
//   Color text = Color::system(SystemColor::label);
//   text.resolved(darkTraits);  // white
//   Color::dynamic(Color::white(), Color::black()).opacity(0.5);
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/system_color.h"
#include "platform/ui/core/trait_collection.h"

namespace zorb::ui {

enum class ColorSpace { sRGB, displayP3 };

class Color {
 public:
  using Provider = std::function<Color(const TraitCollection&)>;

  // Transparent black.
  Color() = default;
  Color(double red, double green, double blue, double alpha = 1,
        ColorSpace space = ColorSpace::sRGB);

  static Color clear() { return {}; }
  static Color black() { return {0, 0, 0}; }
  static Color white() { return {1, 1, 1}; }
  static Color gray(double white, double alpha = 1) { return {white, white, white, alpha}; }

  // "#RGB", "#RRGGBB" or "#RRGGBBAA", with or without "#", case-insensitive.
  // Anything else gives nothing.
  static std::optional<Color> fromHex(std::string_view hex);
  // The low 24 bits as 0xRRGGBB; higher bits are ignored.
  static Color fromRGB24(std::uint32_t rgb, double alpha = 1,
                         ColorSpace space = ColorSpace::sRGB);

  static Color dynamic(const Color& light, const Color& dark);
  static Color dynamic(Provider provider);
  static Color system(SystemColor name);

  bool isDynamic() const { return appearances_ != nullptr; }
  // The fixed colour for `traits` (a fixed colour returns itself).
  Color resolved(const TraitCollection& traits) const;

  double red() const { return r_; }
  double green() const { return g_; }
  double blue() const { return b_; }
  double alpha() const { return a_; }
  ColorSpace colorSpace() const { return space_; }
  // System colours keep their name ("label", "systemBlue", ...); empty otherwise.
  const std::string& name() const;

  // Same colour with alpha replaced (in every appearance).
  Color withAlphaComponent(double alpha) const;
  // Same colour with alpha multiplied by `factor` (in every appearance).
  Color opacity(double factor) const;
  // Fixed colour converted to sRGB components (Display P3 colours may fall
  // slightly outside 0..1 before clamping; they are clamped).
  Color toSRGB() const;
  // 8-bit straight-alpha components, rounded.
  std::array<std::uint8_t, 4> rgba8() const;
  // "#RRGGBB", or "#RRGGBBAA" when alpha is below 1.
  std::string hexString() const;

  // Fixed colours compare by components and space; dynamic colours also by
  // their dark value or provider identity.
  bool operator==(const Color& other) const;

 private:
  // What a dynamic colour holds besides its light components: its dark
  // value or its provider. Made once and never changed, shared by copies:
  // colours are copied with every run of attributed text, so a copy is the
  // components and one pointer.
  struct Appearances;
  static constexpr std::uint8_t kUnnamed = 0xFF;

  Color mapAppearances(const std::function<Color(const Color&)>& f) const;
  // The light components alone, with the name: the fixed colour of the
  // light appearance.
  Color lightAppearance() const;

  double r_ = 0, g_ = 0, b_ = 0, a_ = 0;
  ColorSpace space_ = ColorSpace::sRGB;
  // The SystemColor this colour is, or whose light appearance it is; it
  // fits beside the colour space, so naming costs no room.
  std::uint8_t systemName_ = kUnnamed;
  std::shared_ptr<const Appearances> appearances_;  // none: a fixed colour
};

// The foreground colours of primary and secondary content, as views name them:
// a view's source brings them in with `using ui::hierarchical::primary;`.
namespace hierarchical {
inline Color primary() { return Color::system(SystemColor::label); }
inline Color secondary() { return Color::system(SystemColor::secondaryLabel); }
}  // namespace hierarchical

}  // namespace zorb::ui
