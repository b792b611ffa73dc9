#include "platform/ui/core/color.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

const TraitCollection kLight{};
const TraitCollection kDark{.userInterfaceStyle = UserInterfaceStyle::dark};

TEST(ColorTest, ParsesHexForms) {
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
    ASSERT_EQ(color.has_value(), c.rgba.has_value());
    if (color) {
      EXPECT_EQ(color->rgba8(), *c.rgba);
    }
  }
}

TEST(ColorTest, HexStringRoundTrips) {
  EXPECT_EQ(Color::fromHex("#0a84ff")->hexString(), "#0A84FF");
  EXPECT_EQ(Color::fromHex("#0A84FF80")->hexString(), "#0A84FF80");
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
  EXPECT_EQ(secondary.rgba8(), (std::array<std::uint8_t, 4>{235, 235, 245, 153}));
  EXPECT_EQ(Color::system(SystemColor::systemBlue).resolved(kDark).hexString(), "#0A84FF");
  EXPECT_EQ(systemColorNamed("systemGray6"), SystemColor::systemGray6);
  EXPECT_FALSE(systemColorNamed("nope").has_value());
}

TEST(ColorTest, OpacityAndAlphaApplyToEveryAppearance) {
  Color c = Color::dynamic(Color::white(), Color::fromRGB24(0xFF4400)).opacity(0.5);
  EXPECT_DOUBLE_EQ(c.resolved(kLight).alpha(), 0.5);
  EXPECT_DOUBLE_EQ(c.resolved(kDark).alpha(), 0.5);
  EXPECT_EQ(c.resolved(kDark).rgba8()[1], 68);
  Color half = Color::system(SystemColor::secondaryLabel).opacity(0.5);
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
  EXPECT_EQ(c.opacity(0.25).resolved(big).alpha(), 0.25);
}

TEST(ColorTest, DisplayP3ConvertsToSRGBForDrawing) {
  // Pure P3 red lies outside sRGB: it clamps to full red with no green.
  Color p3Red(1, 0, 0, 1, ColorSpace::displayP3);
  auto srgb = p3Red.toSRGB().rgba8();
  EXPECT_EQ(srgb[0], 255);
  EXPECT_EQ(srgb[1], 0);
  // Greys are the same in both spaces.
  Color grey(0.5, 0.5, 0.5, 1, ColorSpace::displayP3);
  EXPECT_NEAR(grey.toSRGB().red(), 0.5, 1e-4);
  EXPECT_NEAR(grey.toSRGB().blue(), 0.5, 1e-4);
}

}  // namespace
}  // namespace zorb::ui
