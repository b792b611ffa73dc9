#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "app/companions/appearance/avatar_appearance.h"
#include "app/companions/appearance/avatar_appearance_mockup.h"
#include "app/companions/appearance/color_hsv.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::companions {
namespace {

using Background = AvatarAppearance::Background;
using Outfit = AvatarAppearance::Outfit;
using nlohmann::json;

template <class T>
Result<T> decode(const std::string& text) {
  return foundation::JsonDecoder().decode<T>(text);
}

// The JSON text as written, keys in the order the record writes them.
template <class T>
std::string encode(const T& value) {
  auto text = foundation::JsonEncoder().encode(value);
  EXPECT_TRUE(text.ok());
  return text.ok() ? *text : std::string();
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ColorHSVTest, TextsOfColours) {
  static const struct {
    ColorHSV color;
    const char* identifier;
    const char* analytics;
  } cases[] = {
      {{31, 67, 75, 0.8}, "21314281594960", "31.0067.0075.000.800"},
      {{0, 0, 0, 0}, "0", "0.000.000.000.000"},
      {{-0.0, 0, 0, 0}, "0", "-0.000.000.000.000"},
      {{0.05, 0, 0, 0.004}, "0", "0.050.000.000.004"},
      {{409.5, 409.5, 409.5, 40.95}, "281474976710655", "409.50409.50409.5040.950"},
      // A negative hue keeps its two's-complement bits in the combination.
      {{-1, 0, 0, 0}, "-687194767360", "-1.000.000.000.000"},
      // Members JSON cannot carry or no 64-bit integer holds count as 0.
      {{kNaN, 67, 75, 0.8}, "11243806800", "nan67.0075.000.800"},
      {{31, kInf, 75, 0.8}, "21303040860240", "31.00inf75.000.800"},
      {{1e300, 67, 75, 0.8}, "11243806800", nullptr},
      {{31, 67, 75, -1e19}, "21314281594880", nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.color.identifierText(), c.identifier) << c.color.h << " " << c.color.s;
    if (c.analytics) {
      EXPECT_EQ(c.color.analyticsText(), c.analytics);
    }
  }
}

TEST(ColorHSVTest, EqualityAndHashingFollowTheNumbers) {
  const ColorHSV zero{0, 0, 0, 0};
  const ColorHSV negativeZero{-0.0, 0, -0.0, -0.0};
  EXPECT_EQ(zero, negativeZero);
  EXPECT_EQ(zero.hashValue(), negativeZero.hashValue());
  const ColorHSV withNaN{kNaN, 1, 1, 1};
  EXPECT_NE(withNaN, withNaN);
  EXPECT_NE((ColorHSV{1, 2, 3, 4}).hashValue(), (ColorHSV{2, 1, 3, 4}).hashValue()) << "members are ordered";
}

TEST(ColorHSVTest, Json) {
  auto read = decode<ColorHSV>(R"({"h":31,"s":67.5,"v":75,"intensity":0.8,"extra":"ignored"})");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, (ColorHSV{31, 67.5, 75, 0.8}));
  EXPECT_EQ(encode(*read), R"({"h":31.0,"s":67.5,"v":75.0,"intensity":0.8})");
  for (const char* bad : {R"({"h":31,"s":67,"v":75})", R"({"h":31,"s":67,"v":75,"intensity":"0.8"})",
                          R"({"h":31,"s":67,"v":75,"intensity":null})", "[31,67,75,0.8]"}) {
    EXPECT_FALSE(decode<ColorHSV>(bad).ok()) << bad;
    EXPECT_FALSE(ColorHSV::fromJson(json::parse(bad))) << bad;
  }
  EXPECT_FALSE(foundation::JsonEncoder().encode(ColorHSV{kNaN, 0, 0, 0}).ok()) << "JSON cannot carry NaN";
}

TEST(AvatarAppearanceTest, JsonForms) {
  AvatarAppearance full;
  full.outfit = Outfit{.id = "o1", .prompt = "You are wearing a dress", .background = Background::generative("sea"),
                       .musicPrompt = "jazz", .functionArgument = "dress"};
  full.hairStyle = AvatarAppearance::HairStyle{.id = "h1"};
  full.hairColor = AvatarAppearance::HairColor{.id = "c1", .color = {1, 2, 3, 0.5}, .uiColor = {4, 5, 6, 0.5}};
  full.background = Background::asset("beach");

  static const struct {
    AvatarAppearance appearance;
    const char* json;
  } cases[] = {
      {AvatarAppearance{}, "{}"},
      {AvatarAppearance{.outfit = Outfit{.id = "o1"}}, R"({"outfit":{"id":"o1"}})"},
      {AvatarAppearance{.background = Background::generative("a beach")}, R"({"background":{"generative":{"_0":"a beach"}}})"},
      {AvatarAppearance{.background = Background::asset("beach", "On a beach")},
       R"({"background":{"asset":{"_0":"beach","prompt":"On a beach"}}})"},
      {full,
       R"({"outfit":{"id":"o1","prompt":"You are wearing a dress","background":{"generative":{"_0":"sea"}},)"
       R"("musicPrompt":"jazz","functionArgument":"dress"},"hairStyle":{"id":"h1"},)"
       R"("hairColor":{"id":"c1","color":{"h":1.0,"s":2.0,"v":3.0,"intensity":0.5},)"
       R"("uiColor":{"h":4.0,"s":5.0,"v":6.0,"intensity":0.5}},"background":{"asset":{"_0":"beach"}}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode(c.appearance), c.json);
    auto back = decode<AvatarAppearance>(c.json);
    ASSERT_TRUE(back.ok()) << c.json;
    EXPECT_EQ(*back, c.appearance) << c.json;
  }
  auto withNulls = decode<AvatarAppearance>(R"({"outfit":{"id":"o1","prompt":null,"x":1},"hairStyle":null,"more":[]})");
  ASSERT_TRUE(withNulls.ok());
  EXPECT_EQ(*withNulls, (AvatarAppearance{.outfit = Outfit{.id = "o1"}}));
}

TEST(AvatarAppearanceTest, BadJsonFailsTheWholeAppearance) {
  static const struct {
    const char* json;
    const char* message;  // part of the error's text
  } cases[] = {
      {R"({"background":{}})", "Invalid number of keys found, expected one."},
      {R"({"background":{"generative":{"_0":"a"},"asset":{"_0":"b"}}})", "Invalid number of keys found, expected one."},
      {R"({"background":{"other":{"_0":"a"}}})", "Invalid number of keys found, expected one."},
      {R"({"outfit":{"id":"o","background":{"asset":{"prompt":"p"}}}})", "outfit.background.asset._0"},
      {R"({"outfit":{"prompt":"p"}})", "outfit"},
      {R"({"outfit":{"id":7}})", "outfit.id"},
      {R"({"hairColor":{"id":"c","color":{"h":1,"s":1,"v":1,"intensity":1}}})", "uiColor"},
      {R"({"hairStyle":"h1"})", "hairStyle"},
      {R"({"outfit":{"id":"o"},"hairStyle":{"id":null}})", "hairStyle.id"},
  };
  for (const auto& c : cases) {
    auto read = decode<AvatarAppearance>(c.json);
    ASSERT_FALSE(read.ok()) << c.json;
    EXPECT_NE(read.error().message().find(c.message), std::string::npos) << read.error().message();
  }
}

TEST(AvatarAppearanceTest, IdentitiesAndPrompts) {
  const AvatarAppearance a{.outfit = Outfit{.id = "o"},
                           .hairColor = AvatarAppearance::HairColor{.id = "c"},
                           .background = Background::generative("sea")};
  EXPECT_EQ(a.itemIds(), (std::vector<std::string>{"o", "c", "_GEN_"}));
  EXPECT_TRUE(AvatarAppearance{}.itemIds().empty());
  EXPECT_EQ(a.combinedPrompt(), "");

  const AvatarAppearance dressed{.outfit = Outfit{.id = "o", .prompt = "You are wearing a dress"}};
  EXPECT_EQ(dressed.combinedPrompt(), "\n- You are wearing a dress");
  const AvatarAppearance all{.outfit = Outfit{.id = "o", .prompt = "A"},
                             .hairStyle = AvatarAppearance::HairStyle{.id = "h", .prompt = "B"},
                             .hairColor = AvatarAppearance::HairColor{.id = "c", .prompt = "C"},
                             .background = Background::asset("bg", "D")};
  EXPECT_EQ(all.combinedPrompt(), "\n- A\n- B\n- C\n- D");
  EXPECT_EQ(all.itemIds(), (std::vector<std::string>{"o", "h", "c", "bg"}));
}

TEST(AvatarAppearanceTest, EqualityComparesEveryMember) {
  static const struct {
    AvatarAppearance a, b;
    bool equal;
  } cases[] = {
      {{.outfit = Outfit{.id = "o", .prompt = "x"}}, {.outfit = Outfit{.id = "o", .prompt = "y"}}, false},
      {{.outfit = Outfit{.id = "o"}}, {.outfit = Outfit{.id = "o", .prompt = "y"}}, false},
      {{.hairColor = AvatarAppearance::HairColor{.id = "c", .color = {1, 1, 1, 1}, .uiColor = {1, 1, 1, 1}}},
       {.hairColor = AvatarAppearance::HairColor{.id = "c", .color = {1, 1, 1, 1}, .uiColor = {2, 1, 1, 1}}},
       false},
      {{.background = Background::generative("a")}, {.background = Background::generative("b")}, false},
      {{.background = Background::asset("a")}, {.background = Background::asset("a", "p")}, false},
      {{.background = Background::asset("_GEN_")}, {.background = Background::generative("")}, false},
      {{.hairColor = AvatarAppearance::HairColor{.id = "c", .color = {0, 0, 0, 0}}},
       {.hairColor = AvatarAppearance::HairColor{.id = "c", .color = {-0.0, 0, 0, 0}}},
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal);
    if (c.equal) {
      EXPECT_EQ(c.a.hashValue(), c.b.hashValue());
    }
  }
  EXPECT_EQ(Background::generative("a").id(), Background::generative("b").id());
  EXPECT_NE((AvatarAppearance{.outfit = Outfit{.id = "x"}}).hashValue(),
            (AvatarAppearance{.hairStyle = AvatarAppearance::HairStyle{.id = "x"}}).hashValue());
}

TEST(AvatarAppearanceMockupTest, JsonAndAllIds) {
  auto entry = decode<OutfitMockup>(
      R"({"item":{"id":"dress","background":{"asset":{"_0":"garden"}}},"title":"Dress","bundleImageName":"d","x":1})");
  ASSERT_TRUE(entry.ok());
  EXPECT_EQ(encode(*entry),
            R"({"item":{"id":"dress","background":{"asset":{"_0":"garden"}}},"title":"Dress","bundleImageName":"d"})");
  EXPECT_FALSE(decode<OutfitMockup>(R"({"item":{"id":"dress"},"title":"Dress"})").ok());
  EXPECT_FALSE(decode<BackgroundMockup>(R"({"item":{},"title":"B","bundleImageName":"b"})").ok());
  EXPECT_FALSE(decode<HairStyleMockup>(R"({"item":{"id":1},"title":"B","bundleImageName":"b"})").ok());

  EXPECT_TRUE(AvatarAppearanceMockupCollection{}.allIds().empty());
  AvatarAppearanceMockupCollection c;
  c.outfits = {*entry, {{.id = "plain"}, "Plain", "p"}, {{.id = "sport", .background = Background::generative("x")}, "S", "s"},
               {{.id = "plain"}, "Again", "p"}};
  c.hairStyles = {{{.id = "long"}, "Long", "l"}};
  c.hairColors = {{.id = "c1"}, {.id = "c2"}};
  c.backgrounds = {{Background::asset("beach"), "Beach", "b"}, {Background::generative("g"), "Gen", "g"}};
  EXPECT_EQ(c.allIds(), (std::vector<std::string>{"dress", "plain", "sport", "plain", "garden", "_GEN_", "long", "c1",
                                                  "c2", "beach", "_GEN_"}));
}

}  // namespace
}  // namespace zorb::companions
