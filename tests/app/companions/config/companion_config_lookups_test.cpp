/*
 * Decodes small JSON literals into a companion configuration with the real decoder, then queries
 * the result by companion id, score or experience. Id lookups take the first match in list order,
 * and a miss gives null or an empty result. Upserts then show how changing the prompt list alters
 * what those lookups find. Endpoint resolution is checked with and without configured paths. The
 * threshold rules at the end run on directly built records, since they need no decoding.
 */
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/companions/config/avatar_config.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::companions {
namespace {

using nlohmann::json;

// EXPECT rather than ASSERT, because a function that returns a value cannot use the fatal form.
// After a failed decode the caller runs on with an empty config, so the decoding message is the
// one to read before any failed lookup that follows it.
AvatarConfig configFrom(const json& value) {
  auto config = foundation::JsonDecoder().decodeJson<AvatarConfig>(value);
  EXPECT_TRUE(config.ok()) << (config.ok() ? "" : config.error().message());
  return config.ok() ? *config : AvatarConfig{};
}

// The id doubles as the image name, so two characters sharing an id differ in their name alone.
// That is how the first-match checks tell them apart.
json character(const char* id, const char* name) {
  return {{"version", 1}, {"id", id}, {"name", name}, {"imageName", id}, {"voiceId", "v"},
          {"characterSceneId", 1}, {"sharingText", "s"}};
}

json prompt(const char* id, const char* avatarId) { return {{"version", 1}, {"id", id}, {"avatarId", avatarId}}; }

// Built without JSON, because upsertPrompt takes a finished record. The version keeps the default
// of the type.
AvatarPrompt promptRecord(const char* id, const char* avatarId, std::optional<std::string> systemPrompt = std::nullopt) {
  AvatarPrompt record;
  record.id = id;
  record.avatarId = avatarId;
  record.systemPrompt = std::move(systemPrompt);
  return record;
}

// Leaves requiredExp out, and gives each ability the same texts, so only the owner and the name
// distinguish them.
json ability(const char* avatarId, const char* name) {
  return {{"avatarId", avatarId}, {"name", name}, {"tag", "{{T}}"}, {"abilitiesAfter", "a"},
          {"abilitiesBefore", "b"}, {"promptAfter", "pa"}, {"promptBefore", "pb"}};
}

TEST(CompanionConfigLookupsTest, TheMinimalConfigLeavesEverythingElseUnset) {
  // These three keys are enough to decode; each field checked below is optional and must stay
  // unset rather than turn into an empty value.
  AvatarConfig c = configFrom({{"version", 1}, {"music", json::array()}, {"characters", json::array()}});
  EXPECT_FALSE(c.generationSettings || c.prompts || c.externalPrompts || c.romanceMeterConfig || c.showHiddenGoals ||
               c.hiddenGoals || c.lockedAbilities || c.outfits || c.avatarEndpoints);
  EXPECT_EQ(c.character("mirel"), nullptr);
  EXPECT_EQ(c.prompt("mirel"), nullptr);
  EXPECT_TRUE(c.musicTracks("mirel").empty());
  EXPECT_FALSE(c.firstMusicTrack("mirel"));
  EXPECT_FALSE(c.lockedAbilitiesFor("mirel")) << "none, not an empty list, when the list is unset";
  EXPECT_EQ(c.generationSetting("none"), nullptr);
  c.upsertPrompt(promptRecord("p", "mirel"));
  EXPECT_FALSE(c.prompts) << "an unset prompt list stays unset";
}

TEST(CompanionConfigLookupsTest, FirstMatchWinsByWholeCaseSensitiveId) {
  // Each doubled entry carries a different payload: names First and Second, prompts p1 and p2,
  // steps 4 and 9, no tracks and late.mp3. A lookup that took the last match or merged entries
  // would show up at once.
  AvatarConfig c = configFrom(
      {{"version", 1},
       {"music",
        {{{"version", 1}, {"avatarId", "mirel"}, {"tracks", json::array()}},
         {{"version", 1}, {"avatarId", "mirel"}, {"tracks", {"late.mp3"}}},
         {{"version", 1}, {"avatarId", "domric"}, {"tracks", {"a.mp3", "b.mp3"}}}}},
       {"characters", {character("mirel", "First"), character("mirel", "Second"), character("domric", "D")}},
       {"prompts", {prompt("p1", "mirel"), prompt("p2", "mirel")}},
       {"lockedAbilities", {ability("mirel", "dance"), ability("domric", "bow"), ability("mirel", "sing")}},
       {"generationSettings",
        {{{"version", 1}, {"avatarId", "none"}, {"denoiseStepsBody", 4}},
         {{"version", 1}, {"avatarId", "none"}, {"denoiseStepsBody", 9}}}}});
  ASSERT_NE(c.character("mirel"), nullptr);
  EXPECT_EQ(c.character("mirel")->name, "First");
  // One id differs in case only and the other is a prefix, so neither a case-folding nor a partial
  // comparison would pass.
  EXPECT_EQ(c.character("Mirel"), nullptr);
  EXPECT_EQ(c.character("mire"), nullptr);
  EXPECT_EQ(c.prompt("mirel")->id, "p1");
  EXPECT_FALSE(c.firstMusicTrack("mirel")) << "the first entry's empty list decides";
  EXPECT_TRUE(c.musicTracks("mirel").empty());
  EXPECT_EQ(c.firstMusicTrack("domric"), "a.mp3");
  EXPECT_EQ(c.musicTracks("domric"), (std::vector<std::string>{"a.mp3", "b.mp3"}));
  // Unlike the single-record lookups, this one collects each match in list order: dance and sing,
  // with domric's bow between them left out, so sing lands at index 1. With the list set, an id
  // without abilities gets an empty list instead of none.
  auto abilities = c.lockedAbilitiesFor("mirel");
  ASSERT_TRUE(abilities);
  ASSERT_EQ(abilities->size(), 2u);
  EXPECT_EQ((*abilities)[1].name, "sing");
  EXPECT_TRUE(c.lockedAbilitiesFor("tolbek")->empty());
  EXPECT_EQ(c.generationSetting("none")->denoiseStepsBody, 4);
  EXPECT_FALSE(c.generationSetting("none")->cfgBody);
}

TEST(CompanionConfigLookupsTest, UpsertReplacesByRecordIdInPlaceOrAppends) {
  AvatarConfig c = configFrom({{"version", 1}, {"music", json::array()}, {"characters", json::array()},
                               {"prompts", {prompt("p1", "mirel"), prompt("p2", "domric"), prompt("p1", "x")}}});
  // Matching is by record id, not by companion. p1 at index 0 therefore passes from mirel to
  // tolbek, while the second p1 at index 2 keeps its owner x and the size stays 3.
  c.upsertPrompt(promptRecord("p1", "tolbek", "new"));
  ASSERT_EQ(c.prompts->size(), 3u);
  EXPECT_EQ((*c.prompts)[0].avatarId, "tolbek");
  EXPECT_EQ((*c.prompts)[2].avatarId, "x") << "only the first with that id is replaced";
  c.upsertPrompt(promptRecord("p3", "mirel"));
  ASSERT_EQ(c.prompts->size(), 4u);
  EXPECT_EQ(c.prompts->back().id, "p3");
  // mirel lost p1 to tolbek above, so the appended p3 is now the first prompt that names her.
  EXPECT_EQ(c.prompt("mirel")->id, "p3");
}

TEST(CompanionConfigLookupsTest, EndpointsUseTheConfiguredPathsOnlyWhenPresent) {
  AvatarConfig c = configFrom({{"version", 1}, {"music", json::array()}, {"characters", json::array()}});
  // With no endpoints configured, the two chat paths stay relative while music and images get the
  // host in front. The romance meter has no built-in path and is left unset.
  auto builtIn = ResolvedAvatarEndpoints::resolve(c, "https://companions.example");
  EXPECT_EQ(builtIn.avatarDetectActions, "/http/avatars/chat/completions?dialog=avatar_view_actions");
  EXPECT_EQ(builtIn.bgChange, "/http/avatars/fast/chat/completions?dialog=bg_change");
  EXPECT_FALSE(builtIn.romanceMeter);
  EXPECT_EQ(builtIn.bgMusic, "https://companions.example/http/avatars/background-music");
  EXPECT_EQ(builtIn.bgImages, "https://companions.example/http/avatars/background-image");
  // The fields are positional, so reordering the struct would shift these values. Presence
  // decides, not content, and a configured path is used as it stands: the music path comes back as
  // m, without the host.
  c.avatarEndpoints = AvatarEndpoints{1, "/a", "", "/r", "m", "i"};
  auto configured = ResolvedAvatarEndpoints::resolve(c, "https://companions.example");
  EXPECT_EQ(configured.bgChange, "") << "an empty configured path replaces the built-in one";
  EXPECT_EQ(configured.romanceMeter, "/r");
  EXPECT_EQ(configured.bgMusic, "m");
}

TEST(CompanionConfigLookupsTest, RelationshipBandsGoalsAndAbilities) {
  RomanceMeterConfig meter{.relationshipStates = {{"a", 0, 10, "pa"}, {"b", 5, 20, "pb"}}};
  // Both ends of a band are inclusive and the first band that fits wins: 7 lies in 0 to 10 and in
  // 5 to 20, and gives a. Values outside both bands, 25 above and -1 below, fall to b, the last
  // one listed.
  static const struct {
    std::int64_t value;
    const char* state;
  } bands[] = {{7, "a"}, {0, "a"}, {10, "a"}, {11, "b"}, {20, "b"}, {25, "b"}, {-1, "b"}};
  for (const auto& c : bands) EXPECT_EQ(meter.currentState(c.value)->name, c.state) << c.value;
  EXPECT_EQ(RomanceMeterConfig{}.currentState(3), nullptr);

  // The threshold itself already opens the goal: 49 is locked, 50 is open.
  const HiddenGoal goal{.label = "open", .prompt = "p", .lockedLabel = "locked", .lockedPrompt = "lp", .expRequired = 50};
  EXPECT_EQ(goal.currentLabel(49), "locked");
  EXPECT_EQ(goal.currentPrompt(49), "lp");
  EXPECT_EQ(goal.currentLabel(50), "open");

  AvatarLockedAbilities ability{.abilitiesAfter = "after", .abilitiesBefore = "before", .promptAfter = "pa",
                                .promptBefore = "pb"};
  EXPECT_EQ(ability.abilitiesLine(1'000'000), "before") << "without requiredExp it never opens";
  EXPECT_EQ(ability.tagReplacement(1'000'000), "pb");
  // Once set, the limit is inclusive as well: 9 still gives the text from before, 10 the one from
  // after.
  ability.requiredExp = 10;
  EXPECT_EQ(ability.tagReplacement(9), "pb");
  EXPECT_EQ(ability.abilitiesLine(10), "after");

  AvatarPrompt p;
  // The list is deliberately unsorted. The highest threshold strictly below the value wins: at 49
  // both 10 and 20 qualify and mid is chosen, and at 51 high and tie share 50, so list order
  // decides.
  p.dynamicSystemPrompts = std::vector<DynamicSystemPrompt>{{"low", 10}, {"high", 50}, {"tie", 50}, {"mid", 20}};
  EXPECT_EQ(p.activeDynamicSystemPrompt(10), nullptr) << "active only above the threshold";
  EXPECT_EQ(p.activeDynamicSystemPrompt(11)->prompt, "low");
  EXPECT_EQ(p.activeDynamicSystemPrompt(49)->prompt, "mid");
  EXPECT_EQ(p.activeDynamicSystemPrompt(51)->prompt, "tie") << "the later one wins a tie";
}

}  // namespace
}  // namespace zorb::companions
