// The relationship meters on virtual time: streaks, buffs and their timers,
// the stored experience, effects and events, and saturation.
#include "app/companions/characters/romance_games.h"

#include <limits>

#include <gtest/gtest.h>

#include "game_fixture.h"

namespace zorb::companions {
namespace {

using namespace std::chrono_literals;

class RomanceGamesTest : public ::testing::Test {
 protected:
  RomanceGamesTest() { w.world.selected = "mirel"; }
  std::unique_ptr<MirelRomanceGame> startMirel(std::int64_t experience) {
    w.setExperience(false, experience);
    auto game = std::make_unique<MirelRomanceGame>(w.services());
    game->start();
    w.scene->calls.clear();
    return game;
  }
  // The stored experience after each change.
  std::vector<std::int64_t> apply(MirelRomanceGame& game, const std::vector<std::int64_t>& changes) {
    std::vector<std::int64_t> stored;
    for (std::int64_t change : changes) {
      game.applyRomanceMeterChange(change);
      w.settle();
      stored.push_back(w.experience(false));
    }
    return stored;
  }

  testing::GameWorld w;
};

TEST_F(RomanceGamesTest, StreaksStartBuffsThatShapeTheChanges) {
  struct Case {
    const char* name;
    std::int64_t start;
    std::vector<std::int64_t> changes;
    std::vector<std::int64_t> stored;
    std::optional<Buff> buff;
    std::string lastBuffState;
  } cases[] = {
      {"four positives start loved", 20, {5, 5, 5, 5}, {25, 30, 35, 43}, Buff::loved, "buff 1"},
      {"loved ends at a negative", 20, {5, 5, 5, 5, -2}, {25, 30, 35, 43, 41}, std::nullopt, "buff 0"},
      {"five positives over 50 mesmerise", 40, {5, 5, 5, 5, 5}, {45, 50, 55, 63, 75}, Buff::mesmarized, "buff 1"},
      {"mesmerised triples the negative that ends it", 40, {5, 5, 5, 5, 5, -4}, {45, 50, 55, 63, 75, 63},
       std::nullopt, "buff 0"},
      {"three falls past -20 boil", 60, {-8, -8, -8}, {52, 44, 31}, Buff::boiling, "buff 2"},
      {"twice at zero unhinges", 3, {-5, -5}, {0, 0}, Buff::unhinged, "buff 2"},
      {"unhinged ends above 10", 3, {-5, -5, 15}, {0, 0, 15}, std::nullopt, "buff 0"},
      {"a score over 100 is evaluated from 100", 98, {3, 5}, {101, 106}, std::nullopt, "buff 0"},
  };
  for (const Case& c : cases) {
    auto game = startMirel(c.start);
    EXPECT_EQ(apply(*game, c.changes), c.stored) << c.name;
    EXPECT_EQ(game->activeBuff(), c.buff) << c.name;
    EXPECT_EQ(w.scene->only("buff").back(), c.lastBuffState) << c.name;
  }
}

TEST_F(RomanceGamesTest, BuffsEndOnTheirClockAndAreNotExtended) {
  auto game = startMirel(20);
  apply(*game, {5, 5, 5, 5});
  ASSERT_EQ(game->activeBuff(), Buff::loved);
  w.advance(30s);
  apply(*game, {1});  // loved again: still the same buff, timer kept
  w.advance(15s + 100ms);
  EXPECT_FALSE(game->activeBuff());
  EXPECT_EQ(w.scene->only("buff").back(), "buff 0");
  EXPECT_NE(game->voiceTonePrompt(), std::nullopt);

  auto unhinged = startMirel(3);
  apply(*unhinged, {-5, -5});
  w.advance(89s);
  EXPECT_EQ(unhinged->activeBuff(), Buff::unhinged);
  EXPECT_EQ(*unhinged->voiceTonePrompt(),
            "Answer in a very disappointed voice, you think your conversation has come to dead end.\n");
  w.advance(2s);
  EXPECT_FALSE(unhinged->activeBuff());
  // Stopping clears the buff and its timer for good.
  auto stopped = startMirel(20);
  apply(*stopped, {5, 5, 5, 5});
  stopped->stop();
  EXPECT_FALSE(stopped->activeBuff());
  w.advance(60s);
  EXPECT_FALSE(stopped->activeBuff());
}

TEST_F(RomanceGamesTest, EffectsHapticsEventsAndTheLevelTwoMomentOncePerCall) {
  std::vector<voice::HapticPattern> beats;
  w.haptics.recorder = [&](const voice::HapticPattern& p) { beats.push_back(p); };
  auto game = startMirel(20);
  struct Case {
    std::int64_t change;
    std::vector<std::string> effects;
  } cases[] = {{12, {"effect 4", "effect 6"}}, {8, {"effect 3", "effect 6"}}, {5, {"effect 2", "effect 6"}},
               {3, {"effect 1"}},              {1, {"effect 0"}},              {-3, {}}};
  for (const Case& c : cases) {
    w.scene->calls.clear();
    w.labels.clear();
    game->stop();
    game->start();
    w.scene->calls.clear();
    apply(*game, {c.change});
    EXPECT_EQ(w.scene->only("effect"), c.effects) << c.change;
    EXPECT_EQ(w.labels, std::vector<std::string>{"updateRelationshipScore"}) << c.change;
  }
  EXPECT_EQ(beats.size(), 1u);

  w.labels.clear();
  apply(*game, {0});
  w.settle();
  EXPECT_TRUE(w.labels.empty());

  game = startMirel(98);
  apply(*game, {3});
  EXPECT_EQ(w.scene->only("effect"), (std::vector<std::string>{"effect 1", "effect 12"}));
  EXPECT_NE(std::find(w.labels.begin(), w.labels.end(), "reachedLvl2"), w.labels.end());
  w.labels.clear();
  apply(*game, {5});
  EXPECT_EQ(std::find(w.labels.begin(), w.labels.end(), "reachedLvl2"), w.labels.end());
  // A call that starts at 100 or more has no level-2 moment.
  game = startMirel(150);
  w.labels.clear();
  apply(*game, {5});
  EXPECT_EQ(std::find(w.labels.begin(), w.labels.end(), "reachedLvl2"), w.labels.end());
}

TEST_F(RomanceGamesTest, StatesToolDefinitionAndTone) {
  auto game = startMirel(20);
  EXPECT_EQ(game->relationshipState(20)->name, "Strangers");
  EXPECT_EQ(game->relationshipState(100000)->name, w.world.model->config->romanceMeterConfig->relationshipStates.back().name);
  EXPECT_EQ(*game->voiceTonePrompt(), "You have just met the user; be polite.\n");
  EXPECT_NE(game->voiceToolDefinition().find("romance_meter_change"), std::string::npos);

  auto config = *w.world.model->config;
  config.romanceMeterConfig.reset();
  w.world.model->config = config;
  auto bare = startMirel(20);
  EXPECT_FALSE(bare->relationshipState(20));
  EXPECT_FALSE(bare->voiceTonePrompt());
  EXPECT_EQ(bare->voiceToolDefinition(), "");
  EXPECT_TRUE(w.printedLine("RomanceMeterGame. voiceToolDefinition is nil"));
}

TEST_F(RomanceGamesTest, ExtremeChangesSaturateInsteadOfWrapping) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  auto game = startMirel(kMax - 1);
  apply(*game, {kMax});
  EXPECT_EQ(w.experience(false), kMax);
  apply(*game, {kMin});
  EXPECT_EQ(w.experience(false), 0);
  EXPECT_EQ(saturatingAdd(kMax, 5), kMax);
  EXPECT_EQ(saturatingAdd(kMin, -5), kMin);

  DomricRomanceGame domric(w.services());
  domric.start();
  w.setExperience(true, kMax);
  domric.applyRomanceMeterChange(kMax);
  EXPECT_EQ(w.experience(true), kMax);
}

TEST_F(RomanceGamesTest, DomricAddsTheChangeAndShowsPetals) {
  DomricRomanceGame domric(w.services());
  domric.start();
  w.setExperience(true, 2);
  domric.applyRomanceMeterChange(-7);
  EXPECT_EQ(w.experience(true), 0);
  domric.applyRomanceMeterChange(4);
  domric.applyRomanceMeterChange(6);
  domric.applyRomanceMeterChange(2);
  EXPECT_EQ(w.experience(true), 12);
  EXPECT_EQ(w.scene->calls, (std::vector<std::string>{"effect 1", "effect 2", "effect 0"}));
  w.settle();
  EXPECT_TRUE(w.labels.empty());
}

}  // namespace
}  // namespace zorb::companions
