/*
 * Checks what each companion's outfit bundle supplies to the appearance controller: the default
 * look, the effects that open and close fitting, and the translation of an appearance into an
 * engine configuration. The two bundles differ in which parts they pass on, so the same
 * appearances are run through both. The factory picks the bundle by companion id and gives nothing
 * for an id it does not know.
 */
#include <gtest/gtest.h>

#include "app/companions/appearance/controller/outfit_bundle.h"
#include "appearance_test_support.h"

namespace zorb::companions {
namespace {

using Background = AvatarAppearance::Background;
using Config = AvatarEngineConfiguration;
using testing::outfit;

// Only outfits are filled in, which is enough to show which one a bundle picks as its default.
AvatarAppearanceMockupCollection catalogueOf(std::vector<const char*> outfits) {
  AvatarAppearanceMockupCollection c;
  for (const char* id : outfits) c.outfits.push_back({{.id = id, .prompt = "p"}, id, id});
  return c;
}

TEST(OutfitBundleTest, DefaultsAndEffects) {
  const AvatarAppearance builtIn = MirelOutfitBundle::builtInAppearance();
  EXPECT_EQ(builtIn.outfit->id, "eee1c464-6c78-4d58-ac0c-45505f6ba386");
  EXPECT_EQ(builtIn.outfit->prompt, "You are wearing a dress");
  EXPECT_EQ(builtIn.outfit->functionArgument, "dress");
  EXPECT_EQ(builtIn.hairStyle->id, "bff6ae3e-02cf-4ebc-bbea-1c5589f6f3ea");
  EXPECT_EQ(builtIn.hairColor->id, "21314281594960");
  EXPECT_EQ(builtIn.hairColor->uiColor, (ColorHSV{31, 67, 75, 0.8}));
  EXPECT_FALSE(builtIn.background);

  // An empty catalogue leaves the built-in look whole; otherwise the first outfit replaces the
  // built-in one, and hair style and colour stay built in.
  EXPECT_EQ(MirelOutfitBundle(catalogueOf({})).defaultAppearance(), builtIn);
  AvatarAppearance three = MirelOutfitBundle(catalogueOf({"a", "b", "c"})).defaultAppearance();
  EXPECT_EQ(three.outfit, (AvatarAppearance::Outfit{.id = "a", .prompt = "p"}));
  EXPECT_EQ(three.hairStyle, builtIn.hairStyle);
  EXPECT_EQ(three.hairColor, builtIn.hairColor);
  EXPECT_FALSE(three.background);

  EXPECT_EQ(BadPelkoOutfitBundle().defaultAppearance(),
            (AvatarAppearance{.outfit = outfit("e5b1062a-2620-43c3-a246-a9d68dd34d47")}));
  auto mirel = makeOutfitBundle("mirel", catalogueOf({}));
  auto pelko = makeOutfitBundle("bad_tolbek", catalogueOf({"x"}));
  ASSERT_TRUE(mirel && pelko);
  EXPECT_EQ(mirel->fittingStartEffect(), 13);
  EXPECT_EQ(mirel->fittingEndEffect(), 14);
  EXPECT_EQ(pelko->fittingStartEffect(), 2);
  EXPECT_EQ(pelko->fittingEndEffect(), 3);
  EXPECT_FALSE(makeOutfitBundle("tolbek", catalogueOf({})));
  // Ids are matched exactly, including upper and lower case.
  EXPECT_FALSE(makeOutfitBundle("Mirel", catalogueOf({})));
}

TEST(OutfitBundleTest, EngineConfigurations) {
  // The two colours differ on purpose: the expected 1, 2, 3, 0.5 proves that the engine receives
  // color and not uiColor.
  const AvatarAppearance full{.outfit = outfit("dress"),
                              .hairStyle = testing::hair("bob"),
                              .hairColor = AvatarAppearance::HairColor{.id = "c", .color = {1, 2, 3, 0.5},
                                                                       .uiColor = {9, 9, 9, 9}},
                              .background = Background::asset("beach")};
  AvatarAppearance generative = full;
  generative.background = Background::generative("a sea");
  const MirelOutfitBundle mirel(catalogueOf({}));
  const BadPelkoOutfitBundle pelko;
  using OC = Config::OutfitConfig;
  static const ColorHSV kZero{0, 0, 0, 0};
  // For absent parts Mirel sends empty texts and a zero colour, whereas the other bundle leaves
  // hair style and colour unset even when the look has them. A generative background is left out
  // by Mirel and passed as _GEN_ by the other.
  const struct {
    const char* name;
    const OutfitBundle& bundle;
    AvatarAppearance appearance;
    Config expected;
  } cases[] = {
      {"mirel, empty", mirel, {}, {OC{"", "", std::nullopt}, kZero}},
      {"mirel, full", mirel, full, {OC{"dress", "bob", "beach"}, ColorHSV{1, 2, 3, 0.5}}},
      {"mirel, generative", mirel, generative, {OC{"dress", "bob", std::nullopt}, ColorHSV{1, 2, 3, 0.5}}},
      {"pelko, empty", pelko, {}, {OC{"", std::nullopt, std::nullopt}, std::nullopt}},
      {"pelko, full", pelko, full, {OC{"dress", std::nullopt, "beach"}, std::nullopt}},
      {"pelko, generative", pelko, generative, {OC{"dress", std::nullopt, "_GEN_"}, std::nullopt}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.bundle.configuration(c.appearance), c.expected) << c.name;
}

}  // namespace
}  // namespace zorb::companions
