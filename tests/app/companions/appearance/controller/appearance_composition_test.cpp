#include <gtest/gtest.h>

#include "app/companions/appearance/controller/avatar_appearance_composition.h"
#include "appearance_test_support.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::companions {
namespace {

using Background = AvatarAppearance::Background;
using Outfit = AvatarAppearance::Outfit;
using testing::hair;
using testing::outfit;
using testing::TemporaryDefaults;

const AvatarAppearance kStored{.outfit = outfit("stored"), .hairStyle = hair("long")};

struct CompositionFixture {
  CompositionFixture() {
    store = std::make_shared<AvatarAppearanceStore>(*defaults, "mirel", [] { return AvatarAppearance{}; });
    store->save(kStored);
    composition = std::make_unique<AvatarAppearanceComposition>(store);
  }
  TemporaryDefaults defaults;
  std::shared_ptr<AvatarAppearanceStore> store;
  std::unique_ptr<AvatarAppearanceComposition> composition;
};

TEST(AppearanceCompositionTest, StartsFromTheStoreAndPersistsOnlyChanges) {
  CompositionFixture f;
  auto& c = *f.composition;
  EXPECT_EQ(c.active, kStored);
  EXPECT_EQ(c.temp, kStored);
  EXPECT_FALSE(c.staged);
  int writes = 0;
  runtime::Cancellable watch = f.defaults->observe(f.store->configKey, [&](const auto&) { ++writes; });
  c.persist();
  EXPECT_EQ(writes, 0) << "nothing changed, nothing is written";

  c.active.hairStyle = hair("bob");
  c.persist();
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(f.store->load(), c.active);
}

TEST(AppearanceCompositionTest, PersistKeepsATriedOnOutfitOutOfTheStore) {
  static const struct {
    const char* name;
    std::optional<Outfit> wornAfterTryOn;  // what the user wears at persist
    std::optional<Outfit> expectedStored;
    bool stagedAfter;
  } cases[] = {
      {"the tried-on outfit is still worn", outfit("trial"), outfit("stored"), true},
      {"another outfit was picked", outfit("other"), outfit("other"), false},
      {"the same id with another prompt is another outfit", outfit("trial", "p"), outfit("trial", "p"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompositionFixture f;
    auto& comp = *f.composition;
    comp.staged = AvatarAppearanceComposition::StagedOutfit{outfit("stored"), outfit("trial")};
    comp.active.outfit = c.wornAfterTryOn;
    comp.active.background = Background::asset("beach");
    comp.persist();
    const AvatarAppearance stored = f.store->load();
    EXPECT_EQ(stored.outfit, c.expectedStored);
    EXPECT_EQ(stored.background, Background::asset("beach")) << "the other parts are those of active";
    EXPECT_EQ(comp.staged.has_value(), c.stagedAfter);
    EXPECT_EQ(comp.active.outfit, c.wornAfterTryOn);
  }
}

TEST(AppearanceCompositionTest, Unstage) {
  using Error = AvatarAppearanceLoadingError;
  static const struct {
    const char* name;
    std::optional<AvatarAppearanceComposition::StagedOutfit> staged;
    std::optional<Outfit> worn;
    std::optional<Outfit> given;
    std::optional<Error> error;
    std::optional<Outfit> previous;
    std::optional<Outfit> tempOutfit;  // temp starts with "temp"
  } cases[] = {
      {"nothing staged", std::nullopt, outfit("trial"), outfit("trial"), Error::cancelled, std::nullopt, outfit("temp")},
      {"another outfit", {{outfit("stored"), outfit("trial")}}, outfit("trial"), outfit("x"), Error::cancelled,
       std::nullopt, outfit("temp")},
      {"given none, one staged", {{outfit("stored"), outfit("trial")}}, outfit("trial"), std::nullopt,
       Error::cancelled, std::nullopt, outfit("temp")},
      {"the staged outfit, still worn", {{outfit("stored"), outfit("trial")}}, outfit("trial"), outfit("trial"),
       std::nullopt, outfit("stored"), outfit("stored")},
      {"matched by id; worn differs, temp stays", {{outfit("stored"), outfit("trial")}}, outfit("trial", "p"),
       outfit("trial", "other"), std::nullopt, outfit("stored"), outfit("temp")},
      {"nothing worn before", {{std::nullopt, outfit("trial")}}, outfit("trial"), outfit("trial"), std::nullopt,
       std::nullopt, std::nullopt},
      {"both absent match", {{outfit("stored"), std::nullopt}}, std::nullopt, std::nullopt, std::nullopt,
       outfit("stored"), outfit("stored")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CompositionFixture f;
    auto& comp = *f.composition;
    comp.staged = c.staged;
    comp.active.outfit = c.worn;
    comp.temp.outfit = outfit("temp");
    const AvatarAppearance activeBefore = comp.active;
    auto result = comp.unstage(c.given);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.previous, c.previous);
    EXPECT_EQ(comp.temp.outfit, c.tempOutfit);
    EXPECT_EQ(comp.active, activeBefore);
    EXPECT_EQ(comp.staged.has_value(), c.error.has_value() && c.staged.has_value());
  }
}

std::string describe(const AvatarAppearance::Action& action) {
  if (auto* a = std::get_if<AvatarAppearance::ChangeOutfit>(&action)) {
    return "outfit " + a->outfit.id + (a->withEffect ? " with effect" : "");
  }
  if (auto* a = std::get_if<AvatarAppearance::ChangeHairStyle>(&action)) return "hair " + a->hairStyle.id;
  if (auto* a = std::get_if<AvatarAppearance::ChangeHairColor>(&action)) return "colour " + a->hairColor.id;
  if (auto* a = std::get_if<AvatarAppearance::ChangeBackground>(&action)) return "background " + a->background.id();
  return "remove background";
}

TEST(AppearanceCompositionTest, ActionsBetweenAppearances) {
  const AvatarAppearance full{.outfit = outfit("o"), .hairStyle = hair("h"),
                              .hairColor = AvatarAppearance::HairColor{.id = "c"},
                              .background = Background::asset("b")};
  AvatarAppearance noBackground = full;
  noBackground.background.reset();
  AvatarAppearance otherPrompt = full;
  otherPrompt.outfit->prompt = "new";
  AvatarAppearance generative = full;
  generative.background = Background::generative("x");
  AvatarAppearance otherGenerative = full;
  otherGenerative.background = Background::generative("y");
  static const struct {
    const char* name;
    AvatarAppearance from, to;
    std::vector<std::string> expected;
  } cases[] = {
      {"equal", full, full, {}},
      {"from empty to full", {}, full, {"outfit o", "hair h", "colour c", "background b"}},
      {"from full to empty", full, {}, {"remove background"}},
      {"background dropped", full, noBackground, {"remove background"}},
      {"outfit dropped", {.outfit = outfit("o")}, {}, {}},
      {"same id, new prompt", full, otherPrompt, {"outfit o"}},
      {"asset to generative", full, generative, {"background _GEN_"}},
      {"generative to another text", generative, otherGenerative, {"background _GEN_"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& a : AvatarAppearanceComposition::actions(c.from, c.to)) got.push_back(describe(a));
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

runtime::Task<void> collect(runtime::AsyncStream<AvatarAppearance> stream, std::vector<std::string>& out) {
  while (auto next = co_await stream.next()) out.push_back(next->outfit ? next->outfit->id : "-");
}

TEST(AppearanceCompositionTest, TheStreamDropsRepeatsAndFeedsEveryListenerInOrder) {
  CompositionFixture f;
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  std::vector<std::string> first, second, late;
  auto a = runtime::spawn(loop, collect(f.composition->subscribe(), first));
  auto b = runtime::spawn(loop, collect(f.composition->subscribe(), second));
  loop.runUntilIdle();
  const AvatarAppearance x{.outfit = outfit("x")}, y{.outfit = outfit("y")};
  for (const auto& look : {x, x, y, x, x}) f.composition->publish(look);
  loop.runUntilIdle();
  auto c = runtime::spawn(loop, collect(f.composition->subscribe(), late));
  loop.runUntilIdle();
  f.composition->publish(x);
  f.composition->publish(y);
  loop.runUntilIdle();
  EXPECT_EQ(first, (std::vector<std::string>{"x", "y", "x", "y"}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(late, (std::vector<std::string>{"y"})) << "a repeat is dropped for a listener that came later, too";
}

}  // namespace
}  // namespace zorb::companions
