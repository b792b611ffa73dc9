// The development companion configuration, read through the real flag
// client: it decodes whole, and every scene and catalogue id it names exists
// in the engine's shipped asset bundles. Each deliberate fault of the faults
// file fails its whole config, and what was loaded before stays in force.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "app/companions/config/companion_configuration_loader.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_encoder.h"
#include "platform/runtime/clock.h"
#include "tools/devbackend/companion_flag_values.h"

namespace zorb::companions {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A file that cannot be opened leaves an empty stream, and parsing that throws, so a wrong path
// fails the test instead of giving an empty value.
json readFile(const fs::path& path) {
  std::ifstream in(path);
  return json::parse(in);
}

// Only the ids are kept, as the checks ask whether a name exists in a scene and never look at the
// asset itself.
struct SceneBundle {
  std::set<std::string> outfits, hairStyles, backgrounds;
};

// A missing bundle is recorded as a failure and yields empty sets, so the calling loop carries on
// and reports the other companions too.
SceneBundle sceneBundle(std::int64_t sceneId) {
  const fs::path path = fs::path(ZORB_COMPANION_RESOURCES) / "bundles" / ("scene_" + std::to_string(sceneId) + ".json");
  EXPECT_TRUE(fs::exists(path)) << path;
  if (!fs::exists(path)) return {};
  // The value is const, and operator[] on a const json must not be given an absent key. Each
  // bundle therefore has to carry all three objects, even where one is empty.
  const json scene = readFile(path);
  SceneBundle b;
  for (auto& [k, v] : scene["outfits"].items()) b.outfits.insert(k);
  for (auto& [k, v] : scene["hairStyles"].items()) b.hairStyles.insert(k);
  for (auto& [k, v] : scene["backgrounds"].items()) b.backgrounds.insert(k);
  return b;
}

// Turns a config into text so that one comparison covers all the encoded fields. An absent config
// becomes "none", which no encoded config equals, so losing the config cannot pass for keeping it.
std::string encoded(const std::optional<AvatarConfig>& config) {
  return config ? *foundation::JsonEncoder().encode(*config) : "none";
}

// Owns a temporary folder, a virtual clock and one client that can be started again with other
// values. The log and print lines of each load pile up in the two lists until a test clears them.
class DevelopmentCompanionConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep runs in parallel processes from writing to each
    // other's bootstrap file.
    folder_ = fs::temp_directory_path() / ("companion-config-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
    // The stream is a temporary and closes at the end of the statement, so the values are on disk
    // before start() names the file to the client.
    std::ofstream(folder_ / "bootstrap.json") << devbackend::companionFlagValues().dump();
  }
  void TearDown() override { fs::remove_all(folder_); }

  // (Re)starts the client with the bootstrap values and, when given, an
  // override file that replaces whole configs.
  void start(const json& overrides = json()) {
    featureflags::FeatureFlagOptions options;
    options.bootstrapPath = (folder_ / "bootstrap.json").string();
    if (!overrides.is_null()) {
      // Opening the file truncates it, so an override from an earlier start does not linger.
      // Without overrides the path stays unset and the bootstrap values stand alone.
      std::ofstream(folder_ / "overrides.json") << overrides.dump();
      options.overridePath = (folder_ / "overrides.json").string();
    }
    // The callback writes to a local, so it must be done with it when start() returns. The fatal
    // check below leaves only this helper; the calling test goes on.
    std::optional<std::string> error;
    client_.start("development", std::nullopt, options, [&](std::optional<std::string> e) { error = e; });
    ASSERT_FALSE(error) << *error;
  }

  // The default argument stands for a first load, with nothing to fall back on. The sinks copy
  // each view into a string, because the lists are read after the call that supplied it has ended.
  CompanionConfiguration load(const CompanionConfiguration& previous = {}) {
    return loadCompanionConfiguration(client_, previous,
                                      {[this](std::string_view m, foundation::LogLevel) { logged_.emplace_back(m); },
                                       [this](std::string_view line) { printed_.emplace_back(line); }});
  }

  fs::path folder_;
  // Declared before the client, which is constructed from it and must be destroyed first.
  runtime::VirtualClock clock_;
  featureflags::FeatureFlagClient client_{clock_};
  std::vector<std::string> logged_, printed_;
};

TEST_F(DevelopmentCompanionConfigTest, DecodesAndNamesOnlyShippedAssets) {
  start();
  const CompanionConfiguration loaded = load();
  // The streamed part is evaluated only when the expectation fails, which is when there is a front
  // line to show.
  EXPECT_TRUE(logged_.empty()) << logged_.front();
  ASSERT_TRUE(loaded.config);
  ASSERT_TRUE(loaded.extras);
  const AvatarConfig& config = *loaded.config;

  // Filled from the characters, then used further down to check that prompts and goals name a
  // companion that exists.
  std::set<std::string> ids;
  int adults = 0;
  for (const auto& c : config.characters) {
    ids.insert(c.id);
    adults += c.nsfw.value_or(false) ? 1 : 0;
    // Called for its own check that the bundle file exists; the result is not needed here.
    sceneBundle(c.characterSceneId);
    EXPECT_FALSE(c.voiceId.empty());
  }
  EXPECT_EQ(ids, (std::set<std::string>{"mirel", "tolbek", "bad_tolbek", "domric"}));
  EXPECT_EQ(adults, 1);
  EXPECT_EQ(config.character("bad_tolbek")->nsfw, true);

  // The external prompt arrived with its greeting generator.
  ASSERT_NE(config.prompt("bad_tolbek"), nullptr);
  EXPECT_TRUE(config.prompt("bad_tolbek")->returnerGeneratorConfig);
  // The list can be dereferenced because a prompt was found in it just above; with an unset list
  // that lookup gives null.
  for (const auto& prompt : *config.prompts) EXPECT_TRUE(ids.contains(prompt.avatarId)) << prompt.id;

  // The catalogues name ids of each companion's scene.
  for (const char* id : {"mirel", "bad_tolbek"}) {
    SCOPED_TRACE(id);
    const auto* entry = loaded.extras->appearanceFor(id);
    ASSERT_NE(entry, nullptr);
    // Taken from the companion's own scene, so an id that exists only in another companion's
    // bundle does not count.
    const SceneBundle scene = sceneBundle(config.character(id)->characterSceneId);
    const auto collection = entry->collection();
    EXPECT_FALSE(collection.outfits.empty());
    for (const auto& o : collection.outfits) {
      EXPECT_TRUE(scene.outfits.contains(o.item.id)) << o.item.id;
      // A generative background has no entry to look for in the bundle, so only the others are
      // checked.
      if (o.item.background && !o.item.background->isGenerative()) {
        EXPECT_TRUE(scene.backgrounds.contains(o.item.background->id()));
      }
    }
    for (const auto& h : collection.hairStyles) EXPECT_TRUE(scene.hairStyles.contains(h.item.id)) << h.item.id;
    for (const auto& b : collection.backgrounds) EXPECT_TRUE(scene.backgrounds.contains(b.item.id())) << b.item.id();
    // Hair colors are not looked up in the bundle. Their id has to match the text derived from the
    // color itself.
    for (const auto& c : collection.hairColors) EXPECT_EQ(c.id, c.color.identifierText());
  }
  // Each element points to an optional list, hence the two stars below: one for the pointer, one
  // for the optional. Both lists have the same shape and must follow the same rule.
  for (const auto* legacy : {&config.outfits, &loaded.extras->outfits}) {
    ASSERT_TRUE(*legacy);
    for (const auto& collection : **legacy) {
      const SceneBundle scene = sceneBundle(config.character(collection.avatarId)->characterSceneId);
      for (const auto& m : collection.outfits) EXPECT_TRUE(scene.outfits.contains(m.outfit.item.id));
    }
  }

  // Locked abilities fill placeholders of their character's action prompt.
  ASSERT_TRUE(config.lockedAbilities);
  for (const auto& ability : *config.lockedAbilities) {
    const auto* prompt = config.prompt(ability.avatarId);
    ASSERT_TRUE(prompt && prompt->avatarDetectActionsPrompt);
    // The tag has to occur literally in the prompt, or there would be no place for the ability's
    // text to go.
    EXPECT_NE(prompt->avatarDetectActionsPrompt->find(ability.tag), std::string::npos) << ability.tag;
  }
  for (const auto& goal : *config.hiddenGoals) EXPECT_TRUE(ids.contains(goal.avatarId));
  ASSERT_TRUE(config.romanceMeterConfig && config.romanceMeterConfig->voiceToolDefinition);
  // The definition is JSON carried inside a string field, so decoding the config does not look
  // into it. It has to be parsed a second time here.
  const json tool = json::parse(*config.romanceMeterConfig->voiceToolDefinition);
  EXPECT_EQ(tool["type"], "function");
  // The voice model reports the change as the text the call's controller decodes.
  EXPECT_EQ(tool["parameters"]["properties"]["romance_meter_change"]["type"], "string");
  EXPECT_EQ(tool["parameters"]["required"], json::array({"romance_meter_change"}));
  EXPECT_EQ(config.firstMusicTrack("mirel"), "mirel_morning.mp3");
}

TEST_F(DevelopmentCompanionConfigTest, EachFaultFailsItsWholeConfigAndThePreviousStays) {
  start();
  // Serves as the fallback handed to each later load and as the baseline the results are compared
  // with.
  const CompanionConfiguration good = load();
  ASSERT_TRUE(good.config && good.extras);
  const json values = devbackend::companionFlagValues()["dynamic_configs"];
  const json faults = readFile(ZORB_COMPANION_FLAG_FAULTS)["faults"];
  ASSERT_FALSE(faults.empty());

  // Each fault names a config, a JSON pointer into it and an operation. It is applied to a fresh
  // copy of the intact values, so faults do not add up.
  for (const json& fault : faults) {
    const std::string name = fault["name"], configName = fault["config"];
    SCOPED_TRACE(name);
    json broken = values.at(configName);
    const json::json_pointer pointer(fault["pointer"].get<std::string>());
    if (fault["op"] == "remove") {
      // Guards against a pointer that matches nothing, where the erase would change nothing and
      // the config would load intact.
      ASSERT_TRUE(broken.contains(pointer));
      // The pointer is split into parent and last token: /a/b/c erases c from the object at /a/b.
      // Erasing by key works on objects only, so a removal has to address a member and not a list
      // element.
      broken[pointer.parent_pointer()].erase(pointer.back());
    } else {
      // Replaces the value at the pointer, or adds the member if the object does not have it yet.
      broken[pointer] = fault["value"];
    }
    // Only the broken config is overridden; the others still come from the bootstrap file.
    start({{"dynamic_configs", {{configName, broken}}}});
    // Cleared after the restart and before the load, so the last lines examined below belong to
    // this fault.
    logged_.clear();
    printed_.clear();
    const CompanionConfiguration after = load(good);
    ASSERT_FALSE(logged_.empty()) << "the failure is logged";

    // What is lost depends on which config broke. The main one falls back to the previous config
    // while the extras still load, and broken extras are dropped without a fallback. A broken
    // prompt takes only itself away, and a broken generator leaves its prompt in place without
    // one.
    if (configName == kAvatarConfigName) {
      EXPECT_EQ(encoded(after.config), encoded(good.config)) << "the configuration before stays in force";
      EXPECT_TRUE(after.extras);
      EXPECT_EQ(printed_.back(), "AvatarConfig can not be not loaded");
      EXPECT_EQ(logged_.back().rfind("[AvatarConfig] ", 0), 0u) << logged_.back();
    } else if (configName == kAvatarConfigExtrasName) {
      EXPECT_EQ(encoded(after.config), encoded(good.config));
      EXPECT_FALSE(after.extras) << "bad extras leave the companions without extras";
      EXPECT_EQ(logged_.back().rfind("[AvatarConfigExtras] ", 0), 0u) << logged_.back();
    } else if (configName == "avatar_prompt_bad_tolbek") {
      ASSERT_TRUE(after.config);
      EXPECT_EQ(after.config->prompt("bad_tolbek"), nullptr) << "only that prompt is missing";
      EXPECT_EQ(after.config->prompts->size(), good.config->prompts->size() - 1);
    } else {
      ASSERT_TRUE(after.config && after.config->prompt("bad_tolbek"));
      EXPECT_FALSE(after.config->prompt("bad_tolbek")->returnerGeneratorConfig);
    }
  }
}

}  // namespace
}  // namespace zorb::companions

namespace zorb::devbackend {
namespace {

// Added to other flag values, every companion config comes whole with the
// companion chat's gates on, and a config or gate the values already name
// stays as it was.
TEST(CompanionFlagValuesTest, AddingThemKeepsTheValuesConfigsAndAddsEveryOther) {
  // One config and one gate here also belong to the companion values. The gate is false while the
  // added ones are true, so overwriting it would be visible.
  nlohmann::json values = {{"dynamic_configs", {{"avatar_config_extras", {{"mine", 1}}}}},
                           {"feature_gates", {{"some_gate", true}, {"ios_text_companions", false}}}};
  addCompanionFlagValues(values);
  const nlohmann::json all = companionFlagValues();
  // Without this an empty set of configs would let the loop pass with nothing checked.
  ASSERT_FALSE(all["dynamic_configs"].empty());
  for (const auto& [name, config] : all["dynamic_configs"].items()) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(values["dynamic_configs"].contains(name));
    if (name == "avatar_config_extras") {
      // The existing config is kept whole and not merged: no companion key appears beside mine.
      EXPECT_EQ(values["dynamic_configs"][name], (nlohmann::json{{"mine", 1}}));
    } else {
      EXPECT_EQ(values["dynamic_configs"][name], config);
    }
  }
  EXPECT_EQ(values["feature_gates"]["some_gate"], true);
  EXPECT_EQ(values["feature_gates"]["ios_text_companions"], false);
  EXPECT_EQ(values["feature_gates"]["ios_chat_companion_combined_api_enabled"], true);
  EXPECT_EQ(values["feature_gates"]["ios_avatars_sidebar_enabled"], true);
}

}  // namespace
}  // namespace zorb::devbackend
