// The avatar view model over the development companion configuration, a
// real key-value store, on-demand resources in a folder and the engine
// plug-in on virtual time.
#include "app/companions/characters/avatar_view_model.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/companions/animation/animation_conversation_controller.h"
#include "app/companions/animation/animation_inference.h"
#include "character_fixture.h"
#include "platform/foundation/json_encoder.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::companions {
namespace {

using testing::CompanionWorld;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the avatar view model through its main duties: merging stored custom prompts into the
// configuration, choosing which characters and goals to show, fetching resources, and loading the
// selected character into the engine. A CompanionWorld supplies the stores, the resource folder
// and the virtual clock, and records events, debug lines and printed messages. Tests set the
// selection and the stored values first, call the model, then advance the clock so that its
// asynchronous work can finish. The last two tests cover the engine routines and the animation
// presets, which depend on the active scene.
int count(const std::string& text, const std::string& word) {
  int n = 0;
  // The search resumes behind each match, so overlapping matches count once. The word must not be
  // empty, since its length is what moves the search forward.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

// Copies the ids out, so the result stays valid when a reload replaces the configuration. A
// companion without a prompt and one without custom prompts both give an empty list.
std::vector<std::string> customIds(const AvatarViewModel& model, const std::string& avatarId) {
  std::vector<std::string> ids;
  const AvatarPrompt* prompt = model.config->prompt(avatarId);
  if (prompt && prompt->customSystemPrompts)
    for (const auto& p : *prompt->customSystemPrompts) ids.push_back(p.id);
  return ids;
}

// Fills every field the tests need for a complete entry, so that it survives encoding and
// decoding. The entry holding nothing but an id, used further down, does not.
CustomAvatarSystemPrompt custom(std::string id, std::string text) {
  CustomAvatarSystemPrompt p;
  p.id = std::move(id);
  p.name = "Persona";
  p.systemPrompt = std::move(text);
  p.greetings = {"Hi"};
  return p;
}

TEST(AvatarViewModelTest, StoredCustomPromptsMergeByIdAndNeverRepeatAcrossReloads) {
  CompanionWorld world;
  AvatarViewModel& model = world.makeModel();
  ASSERT_TRUE(model.config);
  // Taken before anything is saved, as the baseline for both the merge and the final deletion.
  const std::vector<std::string> configured = customIds(model, "mirel");
  ASSERT_FALSE(configured.empty());

  model.saveCustomSystemPrompt(custom("mine", "Be brief."), "mirel");
  // This id already exists in the configuration, so the entry must take the place of the
  // configured one, while "mine" above is new and goes to the end.
  model.saveCustomSystemPrompt(custom(configured.front(), "Replaced."), "mirel");
  // Several reloads are needed to catch a merge that adds the stored entries again each time: the
  // list must stay at the configured ids plus one.
  for (int reload = 0; reload < 3; ++reload) {
    model.reloadConfig();
    std::vector<std::string> expected = configured;
    expected.push_back("mine");
    EXPECT_EQ(customIds(model, "mirel"), expected) << "reload " << reload;
  }
  // The stored entry replaced the configured one of the same id, in place.
  EXPECT_EQ(model.config->prompt("mirel")->customSystemPrompts->front().systemPrompt, "Replaced.");

  // A second model (a restart) sees the same list.
  AvatarViewModel again(world.modelDependencies());
  EXPECT_EQ(customIds(again, "mirel").size(), configured.size() + 1);

  model.deleteCustomSystemPrompt("mine", "mirel");
  // The reload shows that the entry is gone from the store and not just from the loaded
  // configuration, from where it would otherwise return.
  model.reloadConfig();
  EXPECT_EQ(customIds(model, "mirel"), configured);
}

TEST(AvatarViewModelTest, SavingReplacesInPlaceAppendsNewAndDeletingRemovesEveryCopy) {
  CompanionWorld world;
  AvatarViewModel& model = world.makeModel();
  model.saveCustomSystemPrompt(custom("a", "1"), "domric");
  model.saveCustomSystemPrompt(custom("b", "2"), "domric");
  // Saving "a" again updates its text to "3" and keeps its position, so the order remains a, b.
  model.saveCustomSystemPrompt(custom("a", "3"), "domric");
  EXPECT_EQ(customIds(model, "domric"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(model.config->prompt("domric")->customSystemPrompts->front().systemPrompt, "3");

  // A stored list holding one id twice (written by an older version).
  foundation::DefaultsDictionary stored = *world.defaults->dictionary(AvatarViewModel::kCustomPromptsKey);
  std::vector<CustomAvatarSystemPrompt> twice{custom("x", "1"), custom("x", "2")};
  // Written straight to the store, because saving through the model replaces an existing id and
  // could not produce the duplicate. It also overwrites the a and b saved above.
  stored["domric"] = *foundation::JsonEncoder().encode(twice);
  world.defaults->set(AvatarViewModel::kCustomPromptsKey, stored);
  model.reloadConfig();
  EXPECT_EQ(customIds(model, "domric"), (std::vector<std::string>{"x"}));
  // Both stored copies have to go: if only one were removed, the other would surface again.
  model.deleteCustomSystemPrompt("x", "domric");
  EXPECT_TRUE(customIds(model, "domric").empty());

  // Nothing happens for a companion without a prompt; nothing is stored for it.
  model.saveCustomSystemPrompt(custom("c", "4"), "nobody");
  // The dictionary itself still exists from the earlier saves, so only the key for the unknown
  // companion is checked.
  EXPECT_FALSE(world.defaults->dictionary(AvatarViewModel::kCustomPromptsKey)->contains("nobody"));
}

TEST(AvatarViewModelTest, AFlagUpdateReloadsTheConfiguration) {
  CompanionWorld world;
  runtime::PassthroughSubject<std::monostate> flagsUpdated;
  AvatarViewModel::Dependencies deps = world.modelDependencies();
  deps.featureFlagsUpdated = flagsUpdated;
  AvatarViewModel model(deps);
  // The store is changed behind the model's back. The model keeps showing its loaded list until
  // the flag update arrives, which the check before send() pins down.
  world.defaults->set(AvatarViewModel::kCustomPromptsKey,
                      foundation::DefaultsDictionary{{"domric", *foundation::JsonEncoder().encode(std::vector{custom("new", "x")})}});
  EXPECT_TRUE(customIds(model, "domric").empty());
  flagsUpdated.send(std::monostate{});
  // The reload does not have to happen inside send(); settling runs the work queued on the loop.
  world.settle();
  EXPECT_EQ(customIds(model, "domric"), (std::vector<std::string>{"new"}));
}

TEST(AvatarViewModelTest, UnreadableStoredEntriesAreSkippedAndTheOthersMerged) {
  CompanionWorld world;
  // Three ways for an entry to be unreadable: a number instead of a string, text that is not JSON,
  // and valid JSON that lacks required fields. The entry for "bad_tolbek" is good and must be
  // merged regardless. All are stored before the model is built, so its first load meets them.
  world.defaults->set(AvatarViewModel::kCustomPromptsKey,
                      foundation::DefaultsDictionary{{"mirel", std::int64_t{5}},
                                                     {"domric", "not json"},
                                                     {"tolbek", R"([{"id":"t"}])"},
                                                     {"bad_tolbek", *foundation::JsonEncoder().encode(
                                                                        std::vector{custom("ok", "fine")})}});
  AvatarViewModel& model = world.makeModel();
  ASSERT_TRUE(model.config);
  EXPECT_EQ(customIds(model, "bad_tolbek").back(), "ok");
  // The messages follow the order of the keys, not the order in which the entries were written.
  // Comparing the full list also shows that the good entry prints nothing.
  EXPECT_EQ(world.printed,
            (std::vector<std::string>{"Failed to decode custom avatar system prompt for key: domric",
                                      "Failed to convert custom avatar system prompts string to data for key: mirel",
                                      "Failed to decode custom avatar system prompt for key: tolbek"}));
}

TEST(AvatarViewModelTest, AdultCharactersNeedNoKnownYoungAgeTheMatureVoiceAndNoKidsMode) {
  CompanionWorld world;
  AvatarViewModel& model = world.makeModel();
  // The current year comes from the world's clock, so the birth years computed below give the
  // intended ages whatever the real date is.
  const int year = static_cast<int>(
      std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(world.engine.clock.wallNow())).year());
  // The limit includes 18: a birth year 18 years back shows the adult character, 17 years back
  // hides it. Kids mode or a disabled mature voice hides it even at 40.
  static const struct {
    bool kids;
    bool mature;
    std::optional<int> age;
    bool adultShown;
  } cases[] = {
      {false, true, 18, true},   {false, true, 40, true},         {false, true, 17, false},
      {false, true, std::nullopt, true},  // an unknown age is asked when the character starts
      {true, true, 40, false},   {false, false, 40, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kids " << c.kids << " mature " << c.mature << " age " << c.age.value_or(-1));
    world.users->set(chat::keys::enableKidsMode, c.kids);
    world.users->set(chat::keys::enableNSFWVoice, c.mature);
    // Every row writes the key, so the age from the row before cannot leak in. An empty optional
    // stands for an unknown birth year.
    world.users->set(chat::keys::anonUserBirthYear,
                     c.age ? std::optional<std::int64_t>(year - *c.age) : std::optional<std::int64_t>());
    std::vector<std::string> ids;
    for (const auto& character : model.visibleCharacters()) ids.push_back(character.id);
    // The other three characters appear in every case and in this order; only the last place
    // depends on the settings.
    std::vector<std::string> expected{"mirel", "domric", "tolbek"};
    if (c.adultShown) expected.push_back("bad_tolbek");
    EXPECT_EQ(ids, expected);
  }
}

TEST(AvatarViewModelTest, HiddenGoalsUnlockAtTheirExperience) {
  CompanionWorld world;
  AvatarViewModel& model = world.makeModel();
  EXPECT_TRUE(model.hiddenGoalSuggestions().empty());  // no companion selected
  world.selected = "mirel";
  const HiddenGoal* goal = nullptr;
  // Keeps the first goal belonging to Mirel. The pointer refers into the loaded configuration, so
  // the model must not be reloaded while it is in use.
  for (const auto& g : *model.config->hiddenGoals)
    if (g.avatarId == "mirel" && !goal) goal = &g;
  ASSERT_NE(goal, nullptr);
  // The configured suggestions come first and the goals follow, so the first goal sits at the
  // index equal to their number.
  const std::size_t configured = model.config->prompt("mirel")->followupSuggestions->size();

  // One point short of the requirement the locked label is shown; having exactly the required
  // experience already unlocks the goal.
  world.users->set(chat::keys::relationshipExp, goal->expRequired - 1);
  std::vector<AvatarFollowUpSuggestion> locked = model.hiddenGoalSuggestions();
  ASSERT_GT(locked.size(), configured);
  EXPECT_EQ(locked[configured].label, goal->lockedLabel);
  world.users->set(chat::keys::relationshipExp, goal->expRequired);
  EXPECT_EQ(model.hiddenGoalSuggestions()[configured].label, goal->label);
}

TEST(AvatarViewModelTest, CachedResourcesLoadTheSelectedCharacterWithoutADownload) {
  CompanionWorld world;
  // Both resource folders carry the version in their name. With the two in place the model takes
  // them as already downloaded, hence no events and no downloads below.
  fs::create_directories(world.root / "support" / "ODRCache" / "AssetBundles_f1cfb4d30");
  fs::create_directories(world.root / "support" / "ODRCache" / "Models_f1cfb4d30");
  world.selected = "mirel";
  AvatarViewModel& model = world.makeModel();
  int completions = 0;
  model.ensureRequiredResourcesLoaded([&] { ++completions; });
  world.advance(3s);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(model.allRequiredResourcesLoaded);
  EXPECT_EQ(model.assetsDir, world.root / "support" / "ODRCache" / "AssetBundles_f1cfb4d30");
  EXPECT_TRUE(world.events.empty());
  EXPECT_EQ(world.resources->downloads(), 0);
  EXPECT_EQ(world.engine.manager->characterSceneIdActive(), 1);
  EXPECT_NE(model.appearanceController, nullptr);  // Mirel dresses through her controller
  // The loaded version is remembered even though the resources came from the cache.
  EXPECT_EQ(world.users->get(chat::keys::assetBundleVersionLoaded), "f1cfb4d30");
  EXPECT_EQ(world.debug.back(), "Loaded selected character: Mirel");
}

TEST(AvatarViewModelTest, ADownloadIsSharedAndAFailureIsRetriedByTheNextCall) {
  CompanionWorld world;
  world.selected = "domric";
  world.resources->failDownloads = Error("ODR", "offline");
  AvatarViewModel& model = world.makeModel();
  int first = 0;
  model.ensureRequiredResourcesLoaded([&] { ++first; });
  world.advance(3s);
  // The completion is not called after a failure, so callers cannot take it as a sign that the
  // attempt is over.
  EXPECT_EQ(first, 0);
  EXPECT_FALSE(model.allRequiredResourcesLoaded);
  // The loading flag must fall back after a failure, as a flag left set would describe a download
  // that no longer runs.
  EXPECT_FALSE(model.isLoadingAllRequiredResources);
  // Each download reports two events, its start and its finish, and a failed one is no exception.
  ASSERT_EQ(world.events.size(), 2u);
  EXPECT_EQ(world.events[1].first, "companion_assets_download_finished");
  EXPECT_EQ(world.events[1].second.at("success"), telemetry::AnalyticsValue{false});
  ASSERT_FALSE(world.logged.empty());
  EXPECT_TRUE(world.logged.back().starts_with("Could not load ODR: "));

  world.resources->failDownloads.reset();
  int second = 0, third = 0;
  // Both calls are made before the clock moves, so the second finds the first one's download still
  // under way. Each completion must run exactly once.
  model.ensureRequiredResourcesLoaded([&] { ++second; });
  model.ensureRequiredResourcesLoaded([&] { ++third; });  // joins the download
  world.advance(3s);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(third, 1);
  // The failed attempt and the shared one make two; a third would mean that the joined call had
  // started its own.
  EXPECT_EQ(world.resources->downloads(), 2);
  EXPECT_TRUE(model.allRequiredResourcesLoaded);
  EXPECT_DOUBLE_EQ(model.allRequiredResourcesLoadingProgress, 1.0);
  // Two events from the failed download and two from the shared one: the joined call adds none.
  ASSERT_EQ(world.events.size(), 4u);
  EXPECT_EQ(world.events[2].first, "companion_assets_download_started");
  EXPECT_EQ(world.events[3].second.at("success"), telemetry::AnalyticsValue{true});
  EXPECT_EQ(world.engine.manager->characterSceneIdActive(), 2);
  EXPECT_EQ(model.appearanceController, nullptr);  // Domric has no appearance controller
}

// A store of another version, or with a resource missing, is a failed
// download; once mended the next call loads.
TEST(AvatarViewModelTest, AStoreOfAnotherVersionOrMissingAResourceFailsTheDownload) {
  CompanionWorld world;
  world.selected = "mirel";
  world.resources->requiredVersion = "f1cfb4d30";
  AvatarViewModel& model = world.makeModel();
  // Makes one attempt against a store of the given version and returns how often the completion
  // ran: 1 for a successful load, 0 for a failed one. The same model is used throughout, so each
  // attempt also tests recovery from the one before.
  auto attempt = [&](const std::string& version) {
    // The stream is a temporary that closes at the end of this statement, so the version is on
    // disk before the load reads it.
    std::ofstream(world.root / "store" / "version.txt") << version << "\n";
    int completions = 0;
    model.ensureRequiredResourcesLoaded([&] { ++completions; });
    world.advance(3s);
    return completions;
  };
  EXPECT_EQ(attempt("0ld"), 0);
  ASSERT_FALSE(world.events.empty());
  EXPECT_EQ(world.events.back().second.at("success"), telemetry::AnalyticsValue{false});
  EXPECT_NE(world.logged.back().find("the store holds version \"0ld\""), std::string::npos) << world.logged.back();
  fs::remove_all(world.root / "store" / "Models");
  // The folder is put back empty, which shows that its mere existence is not enough for the
  // resource to count as present.
  fs::create_directories(world.root / "store" / "Models");
  EXPECT_EQ(attempt("f1cfb4d30"), 0);
  EXPECT_NE(world.logged.back().find("the resource Models is missing or damaged"), std::string::npos);
  EXPECT_FALSE(model.allRequiredResourcesLoaded);
  // Restores the content under the version that just failed, so the missing resource was the only
  // thing in the way.
  std::ofstream(world.root / "store" / "Models" / "data.bin") << "Models";
  EXPECT_EQ(attempt("f1cfb4d30"), 1);
  EXPECT_TRUE(model.allRequiredResourcesLoaded);
}

TEST(AvatarViewModelTest, OverlappingLoadsStartTheEngineOnceAndUnknownCompanionsLoadNothing) {
  CompanionWorld world;
  world.selected = "nobody";
  AvatarViewModel& model = world.makeModel();
  // Both loads are spawned before the clock moves and therefore overlap; the second shares the
  // engine start of the first.
  auto a = runtime::spawn(world.engine.loop, model.loadSelectedCharacter());
  auto b = runtime::spawn(world.engine.loop, model.loadSelectedCharacter());
  world.advance(2s);
  EXPECT_TRUE(a.isDone());
  EXPECT_TRUE(b.isDone());
  EXPECT_EQ(model.engineStartCount, 1);
  // The guard avoids reading the last element of an empty list. An unknown companion ends with
  // this message instead of a character load.
  EXPECT_EQ(count(world.debug.size() ? world.debug.back() : "", "No character to load. Skipping."), 1);
  EXPECT_EQ(model.characterLoadCount, 0);
  // A later load starts the engine again.
  auto c = runtime::spawn(world.engine.loop, model.loadSelectedCharacter());
  world.advance(1s);
  EXPECT_EQ(model.engineStartCount, 2);
}

TEST(AvatarViewModelTest, AModelGoneMidLoadFinishesNothingOfTheLoad) {
  CompanionWorld world;
  world.selected = "mirel";
  // The model is destroyed at several points of the load, from before any time has passed to a
  // quarter of a second in, so that different suspension points are hit.
  for (int step : {0, 1, 5, 50, 250}) {
    SCOPED_TRACE(step);
    AvatarViewModel& model = world.makeModel();
    int completions = 0;
    model.ensureRequiredResourcesLoaded([&] { ++completions; });
    world.advance(std::chrono::milliseconds(step));
    // A completion that ran before the model went away is legitimate; only later ones are
    // forbidden, so the number is compared and not required to be zero.
    const int before = completions;
    // From here on the reference above dangles and must not be used. The counter outlives the
    // advance below, so a stray completion would still be counted.
    world.model.reset();
    world.advance(3s);
    EXPECT_EQ(completions, before);
  }
}

TEST(AvatarViewModelTest, EngineRoutinesReachTheEngineOnlyWithAUsableScene) {
  CompanionWorld world;
  RenderingEngineManager& engine = *world.engine.manager;
  world.engine.start();
  // The engine runs but no character is loaded, so both routines must drop their request before it
  // reaches the bridge.
  playEngineEffects(engine, {4, 6});
  interruptAndPlayAnimation(engine, 0, true);
  // The newline in the search word ties the match to the end of a log line, so calls whose names
  // merely begin the same way are not counted.
  EXPECT_EQ(count(world.engine.bridge().engineCallLog(), "playEffect\n"), 0);
  EXPECT_EQ(count(world.engine.bridge().engineCallLog(), "interruptAndPlay\n"), 0);
  world.engine.manager->loadCharacter(1, std::nullopt);
  world.advance(1s);
  // An empty list sends nothing, and the next call sends one request for each of its two effects.
  // The total of 2 also shows that the effects dropped before the scene loaded were not queued for
  // later.
  playEngineEffects(engine, {});
  playEngineEffects(engine, {4, 6});
  interruptAndPlayAnimation(engine, 0, true);
  EXPECT_EQ(count(world.engine.bridge().engineCallLog(), "playEffect\n"), 2);
  EXPECT_EQ(count(world.engine.bridge().engineCallLog(), "interruptAndPlay\n"), 1);
}

// The animation presets follow the scene on screen; the selected companion's
// configured entry (Mirel's whole, "none"'s one field) overrides what it sets.
TEST(AvatarViewModelTest, GenerationPresetsFollowTheActiveSceneAndTheCompanionsEntry) {
  CompanionWorld world;
  AnimationModelsManager models;
  AnimationInferenceController inference(world.engine.loop, models);
  AnimationConversationController animation(world.engine.loop, world.engine.loop, *world.engine.manager, inference,
                                            1.0f);
  // The model is built by hand because it needs the animation controller among its dependencies.
  AvatarViewModel::Dependencies deps = world.modelDependencies();
  deps.animationConversationController = &animation;
  world.model = std::make_unique<AvatarViewModel>(std::move(deps));
  AvatarViewModel& model = *world.model;
  world.engine.start();
  // Default settings serve as the source of the expected values, so the table follows the presets
  // when they are changed.
  const AvatarSettings presets;
  // One selection on one scene and the settings expected from it. An empty scene means that no
  // character is loaded for the row.
  struct Case {
    std::optional<std::int64_t> scene;
    std::optional<std::string> selected;
    std::int32_t body, face;
    float cfgBody;
    std::int64_t denoise;
    std::optional<std::int64_t> thumbReset;
  };
  const GenerationSettings& mirel = presets.mirelSettings;
  const GenerationSettings& domric = presets.domricSettings;
  const GenerationSettings& pelko = presets.redtolbekSettings;
  // The row without a scene must stay first, as later rows load scenes and none is unloaded. Scene
  // 19 gives Domric's preset and scene 10 Pelko's; scene 2 and no scene fall back to Mirel's, even
  // with Domric selected. With no selection on scene 19, Domric's preset stays except for the 6
  // denoising steps.
  for (const Case& c : std::vector<Case>{
           {std::nullopt, "domric", mirel.animationStyle, mirel.faceAnimationStyle, mirel.cfgBody,
            mirel.denoiseStepsBody, mirel.thumbResetFramesCount},
           {19, "domric", domric.animationStyle, domric.faceAnimationStyle, domric.cfgBody, domric.denoiseStepsBody,
            domric.thumbResetFramesCount},
           {10, "tolbek", pelko.animationStyle, pelko.faceAnimationStyle, pelko.cfgBody, pelko.denoiseStepsBody,
            pelko.thumbResetFramesCount},
           {2, "domric", mirel.animationStyle, mirel.faceAnimationStyle, mirel.cfgBody, mirel.denoiseStepsBody,
            mirel.thumbResetFramesCount},
           // No selection reads as "none", whose entry sets the denoising steps only.
           {19, std::nullopt, domric.animationStyle, domric.faceAnimationStyle, domric.cfgBody, 6,
            domric.thumbResetFramesCount},
           // Mirel's entry sets every field, whatever the scene.
           {10, "mirel", 1, 2, 1.5f, 8, 3},
       }) {
    SCOPED_TRACE(c.scene ? std::to_string(*c.scene) : "no scene");
    SCOPED_TRACE(c.selected.value_or("no selection"));
    world.selected = c.selected;
    if (c.scene) {
      world.engine.manager->loadCharacter(*c.scene, std::nullopt);
      world.advance(1s);
      // The preset is chosen by the active scene, so the comparisons below mean nothing unless the
      // load has taken effect.
      ASSERT_EQ(world.engine.manager->characterSceneIdActive(), c.scene);
    }
    // The same model and controller serve all rows, so each call must also replace what the
    // previous row applied, such as the 6 steps before Mirel's 8.
    model.applyGenerationSettings();
    const std::optional<GenerationSettings>& applied = animation.currentGenerationSettings();
    ASSERT_TRUE(applied.has_value());
    EXPECT_EQ(applied->animationStyle, c.body);
    EXPECT_EQ(applied->faceAnimationStyle, c.face);
    EXPECT_FLOAT_EQ(applied->cfgBody, c.cfgBody);
    EXPECT_EQ(applied->denoiseStepsBody, c.denoise);
    EXPECT_EQ(applied->thumbResetFramesCount, c.thumbReset);
  }
}

}  // namespace
}  // namespace zorb::companions
