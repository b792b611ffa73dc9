/*
 * Checks colours from parsing to drawing values: hex text, system colours, light and dark pairs,
 * provider functions, equality, names and colour spaces. Most tests build a dynamic colour,
 * resolve it against a set of traits and compare the fixed result as hex text or 8-bit components.
 * The two trait constants below stand for the light and dark looks throughout, and tests needing
 * another level or text size make their own traits.
 */
#include "platform/ui/core/color.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

const TraitCollection kLight{};
const TraitCollection kDark{.userInterfaceStyle = UserInterfaceStyle::dark};

TEST(ColorTest, ParsesHexForms) {
  // Three digits are doubled, so f40 reads as ff, 44, 00, and 44 is 68. Eight digits end in the
  // alpha: 80 is 128. The last row has six characters after the hash, so its length passes and the
  // space itself must be refused.
  static const struct {
    const char* text;
    std::optional<std::array<std::uint8_t, 4>> rgba;
  } cases[] = {
      {"#FF4400", std::array<std::uint8_t, 4>{255, 68, 0, 255}},
      {"ff4400", std::array<std::uint8_t, 4>{255, 68, 0, 255}},
      {"#f40", std::array<std::uint8_t, 4>{255, 68, 0, 255}},
      {"#11223380", std::array<std::uint8_t, 4>{17, 34, 51, 128}},
      {"", std::nullopt},
      {"#", std::nullopt},
      {"#12345", std::nullopt},
      {"#GG0000", std::nullopt},
      {"#1234567890", std::nullopt},
      {"# 12345", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto color = Color::fromHex(c.text);
    // This has to stop the test on a mismatch, because the check below dereferences the expected
    // value whenever parsing succeeded.
    ASSERT_EQ(color.has_value(), c.rgba.has_value());
    if (color) {
      EXPECT_EQ(color->rgba8(), *c.rgba);
    }
  }
}

TEST(ColorTest, HexStringRoundTrips) {
  // Output is upper case whatever the input, and the alpha digits appear when the colour isn't
  // opaque.
  EXPECT_EQ(Color::fromHex("#0a84ff")->hexString(), "#0A84FF");
  EXPECT_EQ(Color::fromHex("#0A84FF80")->hexString(), "#0A84FF80");
  // The bits above the lower 24 are dropped: AB has no effect on the colour or its alpha.
  EXPECT_EQ(Color::fromRGB24(0xAB123456).hexString(), "#123456");
}

TEST(ColorTest, SystemColorsResolvePerAppearance) {
  Color label = Color::system(SystemColor::label);
  EXPECT_TRUE(label.isDynamic());
  EXPECT_EQ(label.name(), "label");
  EXPECT_EQ(label.resolved(kLight).hexString(), "#000000");
  EXPECT_EQ(label.resolved(kDark).hexString(), "#FFFFFF");
  EXPECT_FALSE(label.resolved(kDark).isDynamic());
  Color secondary = Color::system(SystemColor::secondaryLabel).resolved(kDark);
  // The alpha of 153 is 0.6 of 255; the opacity test further down builds on that 0.6.
  EXPECT_EQ(secondary.rgba8(), (std::array<std::uint8_t, 4>{235, 235, 245, 153}));
  EXPECT_EQ(Color::system(SystemColor::systemBlue).resolved(kDark).hexString(), "#0A84FF");
  EXPECT_EQ(systemColorNamed("systemGray6"), SystemColor::systemGray6);
  EXPECT_FALSE(systemColorNamed("nope").has_value());
}

// The background colours draw lighter at the elevated level (presented
// content) in the dark look, also at an opacity; the light look, the other
// colours and the base level are as they were.
TEST(ColorTest, BackgroundsAreLighterAtTheElevatedLevelInTheDarkLook) {
  TraitCollection elevated = kDark;
  elevated.userInterfaceLevel = UserInterfaceLevel::elevated;
  TraitCollection elevatedLight = kLight;
  elevatedLight.userInterfaceLevel = UserInterfaceLevel::elevated;
  // The last two rows are controls: a text colour and a grey that must stay the same when the
  // level is raised.
  const struct {
    SystemColor color;
    const char* base;
    const char* raised;
  } cases[] = {
      {SystemColor::systemBackground, "#000000", "#1C1C1E"},
      {SystemColor::systemGroupedBackground, "#000000", "#1C1C1E"},
      {SystemColor::secondarySystemBackground, "#1C1C1E", "#2C2C2E"},
      {SystemColor::secondarySystemGroupedBackground, "#1C1C1E", "#2C2C2E"},
      {SystemColor::tertiarySystemBackground, "#2C2C2E", "#3A3A3C"},
      {SystemColor::tertiarySystemGroupedBackground, "#2C2C2E", "#3A3A3C"},
      {SystemColor::label, "#FFFFFF", "#FFFFFF"},
      {SystemColor::systemGray6, "#1C1C1E", "#1C1C1E"},
  };
  for (const auto& c : cases) {
    const Color color = Color::system(c.color);
    SCOPED_TRACE(color.name());
    EXPECT_EQ(color.resolved(kDark).hexString(), c.base);
    EXPECT_EQ(color.resolved(elevated).hexString(), c.raised);
    EXPECT_EQ(color.resolved(elevatedLight), color.resolved(kLight));
    // Half opacity is 127.5 of 255, which rounds to 128 and prints as 80.
    EXPECT_EQ(color.opacity(0.5).resolved(elevated).hexString(), std::string(c.raised) + "80");
  }
  // A plain light and dark pair has no elevated value, so it differs from the system background
  // even though both base values match. The label colour, which doesn't change with the level,
  // does equal such a pair in the equality test.
  EXPECT_NE(Color::system(SystemColor::systemBackground), Color::dynamic(Color::white(), Color::black()));
}

TEST(ColorTest, OpacityAndAlphaApplyToEveryAppearance) {
  Color c = Color::dynamic(Color::white(), Color::fromRGB24(0xFF4400)).opacity(0.5);
  EXPECT_DOUBLE_EQ(c.resolved(kLight).alpha(), 0.5);
  EXPECT_DOUBLE_EQ(c.resolved(kDark).alpha(), 0.5);
  // The green part of FF4400 is 44, or 68: opacity changes the alpha and leaves the components
  // alone.
  EXPECT_EQ(c.resolved(kDark).rgba8()[1], 68);
  Color half = Color::system(SystemColor::secondaryLabel).opacity(0.5);
  // opacity() multiplies the alpha the colour has, 0.6 times 0.5 giving 0.3, while
  // withAlphaComponent() replaces it, so the next line gets 1 and not a product.
  EXPECT_DOUBLE_EQ(half.resolved(kDark).alpha(), 0.3);
  EXPECT_DOUBLE_EQ(half.withAlphaComponent(1).resolved(kLight).alpha(), 1);
}

TEST(ColorTest, ProviderColorsAreEvaluatedAgainstTheTraits) {
  Color c = Color::dynamic([](const TraitCollection& t) {
    return t.preferredContentSizeCategory == ContentSizeCategory::extraLarge ? Color::black()
                                                                             : Color::white();
  });
  TraitCollection big;
  big.preferredContentSizeCategory = ContentSizeCategory::extraLarge;
  EXPECT_EQ(c.resolved(kLight), Color::white());
  EXPECT_EQ(c.resolved(big), Color::black());
  // Opacity on a provider is applied to whatever the provider returns for the traits given at
  // resolution.
  EXPECT_EQ(c.opacity(0.25).resolved(big).alpha(), 0.25);
}

TEST(ColorTest, EqualityComparesEveryAppearance) {
  const Color orange = Color::fromRGB24(0xFF4400);
  // Providers compare by identity, not by what they return: a copy is equal to its source, but a
  // second function returning the same white isn't, and neither is the result of opacity(1).
  const Color provided = Color::dynamic([](const TraitCollection&) { return Color::white(); });
  const Color providedCopy = provided;
  static const struct {
    const char* what;
    Color a, b;
    bool equal;
  } cases[] = {
      {"fixed, same components", Color(0.25, 0.5, 0.75, 0.5), Color(0.25, 0.5, 0.75, 0.5), true},
      {"fixed, another alpha", Color(0.25, 0.5, 0.75, 0.5), Color(0.25, 0.5, 0.75, 1), false},
      {"fixed, another space", Color(1, 0, 0), Color(1, 0, 0, 1, ColorSpace::displayP3), false},
      {"the same system colour twice", Color::system(SystemColor::label), Color::system(SystemColor::label), true},
      {"system colour and its values", Color::system(SystemColor::label),
       Color::dynamic(Color::black(), Color::white()), true},
      {"system colour and its light value", Color::system(SystemColor::label), Color::black(), false},
      {"another dark value", Color::dynamic(Color::black(), Color::white()),
       Color::dynamic(Color::black(), orange), false},
      {"resolved light keeps no dark value", Color::system(SystemColor::label).resolved(kLight), Color::black(),
       true},
      {"a provider and its copy", provided, providedCopy, true},
      {"two providers giving the same", provided,
       Color::dynamic([](const TraitCollection&) { return Color::white(); }), false},
      {"a provider and its value", provided, Color::white(), false},
      {"opacity of a provider makes another", provided.opacity(1), provided, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Both directions are checked, since the two sides can be of different kinds, such as a
    // provider and a fixed colour.
    EXPECT_EQ(c.b == c.a, c.equal);
  }
}

TEST(ColorTest, SystemNamesFollowTheLightAppearance) {
  const Color label = Color::system(SystemColor::secondarySystemGroupedBackground);
  EXPECT_EQ(label.name(), "secondarySystemGroupedBackground");
  // The light appearance and colours derived from it keep the name; the dark
  // value and colours made from several values have none.
  EXPECT_EQ(label.resolved(kLight).name(), "secondarySystemGroupedBackground");
  EXPECT_FALSE(label.resolved(kLight).isDynamic());
  EXPECT_EQ(label.opacity(0.5).name(), "secondarySystemGroupedBackground");
  EXPECT_EQ(label.withAlphaComponent(0.5).resolved(kLight).name(), "secondarySystemGroupedBackground");
  EXPECT_EQ(label.resolved(kDark).name(), "");
  EXPECT_EQ(Color::dynamic(label, Color::white()).name(), "");
  EXPECT_EQ(Color::dynamic([&](const TraitCollection&) { return label; }).name(), "");
  EXPECT_EQ(label.toSRGB().name(), "");
  EXPECT_EQ(Color::white().name(), "");
  // A named fixed colour given as a dark value keeps its name there.
  const Color named = Color::dynamic(Color::white(), Color::system(SystemColor::systemBlue).resolved(kLight));
  // The name belongs to the value, not to the look it is used for: the light blue keeps its name
  // and its light hex when shown in the dark look, where the system colour itself would give
  // 0A84FF.
  EXPECT_EQ(named.resolved(kDark).name(), "systemBlue");
  EXPECT_EQ(named.resolved(kDark).hexString(), "#007AFF");
}

TEST(ColorTest, DynamicValuesResolveTheirParts) {
  // A dynamic light or dark part is resolved for its own appearance.
  const Color inner = Color::dynamic(Color::fromRGB24(0x111111), Color::fromRGB24(0x222222));
  // The same pair fills both slots, so the light slot must yield its 111111 and the dark slot its
  // 222222.
  const Color c = Color::dynamic(inner, inner);
  EXPECT_TRUE(c.isDynamic());
  // Asked for hex text without being resolved, a dynamic colour answers with its light value.
  EXPECT_EQ(c.hexString(), "#111111");
  EXPECT_EQ(c.resolved(kLight).hexString(), "#111111");
  EXPECT_EQ(c.resolved(kDark).hexString(), "#222222");
  const Color fixed = Color::fromRGB24(0x333333, 0.5, ColorSpace::displayP3);
  EXPECT_FALSE(fixed.isDynamic());
  EXPECT_EQ(fixed.resolved(kDark), fixed);
  // Changing the alpha must keep the colour space, or the same components would mean another
  // colour.
  EXPECT_EQ(fixed.withAlphaComponent(1).colorSpace(), ColorSpace::displayP3);
  const Color provided = Color::dynamic([inner](const TraitCollection& t) { return t.isDark() ? inner : Color::clear(); });
  EXPECT_TRUE(provided.isDynamic());
  // The provider returns a colour that is itself dynamic, so it has to be resolved again with the
  // same traits before the result is fixed.
  EXPECT_EQ(provided.resolved(kDark).hexString(), "#222222");
  EXPECT_FALSE(provided.resolved(kDark).isDynamic());
  // The clear colour has black components, which show once its alpha is replaced by 1.
  EXPECT_EQ(provided.withAlphaComponent(1).resolved(kLight).hexString(), "#000000");
}

TEST(ColorTest, DisplayP3ConvertsToSRGBForDrawing) {
  // Pure P3 red lies outside sRGB: it clamps to full red with no green.
  Color p3Red(1, 0, 0, 1, ColorSpace::displayP3);
  auto srgb = p3Red.toSRGB().rgba8();
  EXPECT_EQ(srgb[0], 255);
  EXPECT_EQ(srgb[1], 0);
  // Greys are the same in both spaces.
  Color grey(0.5, 0.5, 0.5, 1, ColorSpace::displayP3);
  // Both spaces share a white point and transfer curve, so equal components stay equal; the
  // tolerance covers rounding in the conversion.
  EXPECT_NEAR(grey.toSRGB().red(), 0.5, 1e-4);
  EXPECT_NEAR(grey.toSRGB().blue(), 0.5, 1e-4);
}

}  // namespace
}  // namespace zorb::ui
