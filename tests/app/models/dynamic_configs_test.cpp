// Records read from dynamic configs: one bad value fails the whole record
// with the record's own log line, so the caller keeps its defaults.
#include <gtest/gtest.h>

#include "app/models/json_records.h"
#include "app/models/lumora_tab_video_config.h"
#include "app/models/negative_feedback_menu.h"
#include "app/models/presets.h"
#include "app/models/traffic_banner_config.h"
#include "app/models/typeaheads.h"
#include "app/models/update_banner_config.h"
#include "app/models/voice_mode_config.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::models {
namespace {

// Collects the log lines of a decode, so that a case can check both the missing record and the
// message explaining it.
class DynamicConfigTest : public ::testing::Test {
 protected:
  std::vector<std::string> lines;
  ModelLogger log = [this](int level, std::string_view line) {
    // The level is put in front of the text, so one prefix check covers both.
    lines.push_back(std::to_string(level) + " " + std::string(line));
  };
  bool loggedOnce(std::string_view prefix) const {
    // Requires exactly one line in total. A case that provokes several failures has to clear the
    // lines in between or count them itself.
    return lines.size() == 1 && lines[0].starts_with(prefix);
  }
};

// ---- Lumora video config ----

TEST_F(DynamicConfigTest, LumoraAcceptsSnakeOrCamelKeys) {
  const Json snake = Json::parse(R"({"media_gen_video_available_models":[{"display_name":"Fast","model_name":"v1"}],
      "media_gen_video_prompt_available_modes":[{"display_name":"Spicy","mode_name":"spicy","is_mature":true},
                                                {"display_name":"Normal","mode_name":"normal"}]})");
  const Json camel = Json::parse(R"({"mediaGenVideoAvailableModels":[{"displayName":"Fast","modelName":"v1"}],
      "mediaGenVideoPromptAvailableModes":[{"displayName":"Spicy","modeName":"spicy","isMature":true},
                                           {"displayName":"Normal","modeName":"normal","isMature":null}]})");
  auto a = LumoraTabVideoConfig::fromDynamicConfig(snake, log);
  auto b = LumoraTabVideoConfig::fromDynamicConfig(camel, log);
  ASSERT_TRUE(a && b);
  // Both spellings must give the same record, and comparing the written text covers all the
  // written fields in one step.
  EXPECT_EQ(rawTextOf(*a), rawTextOf(*b));
  // The second mode has no maturity key in the snake form and a null in the camel form. Both read
  // as absent, and the key is left out when writing.
  EXPECT_FALSE(a->mediaGenVideoPromptAvailableModes[1].isMature);
  EXPECT_EQ(rawTextOf(a->mediaGenVideoPromptAvailableModes[1]), R"({"displayName":"Normal","modeName":"normal"})");
  EXPECT_TRUE(lines.empty());
}

TEST_F(DynamicConfigTest, LumoraFailuresLogAtLevelTwo) {
  // The mode list is there but the model list is missing, and that alone fails the record.
  EXPECT_FALSE(LumoraTabVideoConfig::fromDynamicConfig(
      Json{{"mediaGenVideoPromptAvailableModes", Json::array()}}, log));
  EXPECT_TRUE(loggedOnce("2 Could not decode dynamic config: "));
  lines.clear();
  // A value that is no object is caught separately, with its own message that quotes the value as
  // JSON.
  EXPECT_FALSE(LumoraTabVideoConfig::fromDynamicConfig(Json("not an object"), log));
  EXPECT_TRUE(loggedOnce("2 Invalid MediaGenConfig JSON object: \"not an object\""));
}

// ---- Negative feedback menu ----

std::vector<std::vector<std::string>> titles(const std::vector<FeedbackMenuSection>& sections) {
  // Reduces sections to their action titles, with one inner list per section, so that the grouping
  // is compared along with the order.
  std::vector<std::vector<std::string>> out;
  for (const auto& s : sections) {
    out.emplace_back();
    for (const auto& a : s.actions) out.back().push_back(a.title);
  }
  return out;
}

TEST_F(DynamicConfigTest, FeedbackMenuEmptyRawValuesAreNoneAndAll) {
  // Empty text is the real raw value of both the none action and the all condition. The word
  // "none" is therefore an unknown action and fails the menu.
  Json item{{"text", "Meh"}, {"icon", "x"}, {"action", ""}, {"when", ""}};
  auto menu = NegativeFeedbackMenu::fromDynamicConfig(Json{{"items", Json::array({item})}}, log);
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->items[0].action, NegativeFeedbackItem::Action::none);
  EXPECT_EQ(menu->items[0].when, NegativeFeedbackItem::When::all);
  item["action"] = "none";
  EXPECT_FALSE(NegativeFeedbackMenu::fromDynamicConfig(Json{{"items", Json::array({item})}}, log));
  EXPECT_TRUE(loggedOnce("1 Couldn't create negative feedback menu: "));
}

TEST_F(DynamicConfigTest, FeedbackMenuFiltersAndGroupsDefaults) {
  const auto& items = NegativeFeedbackItem::defaults();
  using Titles = std::vector<std::vector<std::string>>;
  const std::vector<std::string> first{"Wanted something else", "Incorrect answer", "Biased answer",
                                       "Bad style/tone"};
  // The two flags say whether the answer has an image and whether it used search. Each item's
  // condition is tested against them, and divider items separate the sections.
  EXPECT_EQ(titles(negativeFeedbackMenuElements(items, true, false, nullptr)),
            (Titles{first, {"Didn't want image", "Wanted search"}, {"Tell us more"}}));
  EXPECT_EQ(titles(negativeFeedbackMenuElements(items, false, false, nullptr)),
            (Titles{first, {"Wanted image", "Wanted search"}, {"Tell us more"}}));
  EXPECT_EQ(titles(negativeFeedbackMenuElements(items, false, true, nullptr)),
            (Titles{first, {"Wanted image", "Didn't want search", "Bad search results"}, {"Tell us more"}}));

  using When = NegativeFeedbackItem::When;
  using Action = NegativeFeedbackItem::Action;
  // With no image, the second item is filtered out. That leaves dividers at the start, next to
  // each other and at the end, and none of them may produce an empty section, so a single section
  // remains.
  std::vector<NegativeFeedbackItem> sparse{{"_divider_", "", Action::none, When::all},
                                           {"Only with image", "i", Action::none, When::has_image},
                                           {"_divider_", "", Action::none, When::all},
                                           {"_divider_", "", Action::none, When::all},
                                           {"Tell", "bubble", Action::open_feedback_composer, When::all},
                                           {"_divider_", "", Action::none, When::all}};
  auto sections = negativeFeedbackMenuElements(sparse, false, false, [&](const NegativeFeedbackItem& chosen) {
    lines.push_back(chosen.text);
  });
  ASSERT_EQ(titles(sections), (Titles{{"Tell"}}));
  // Selecting a built action calls the given callback with the feedback item behind it.
  sections[0].actions[0].select();
  EXPECT_EQ(lines, std::vector<std::string>{"Tell"});
}

// ---- Presets ----

TEST_F(DynamicConfigTest, PresetsDecodeOrFailWhole) {
  auto config = PresetsConfig::fromDynamicConfig(
      Json::parse(R"({"presets":[{"title":"Customize","action":"openCustomizeZorb"}]})"), log);
  ASSERT_TRUE(config);
  // Without an icon key the display falls back to a circle, yet the fallback is not stored, so the
  // written form still has no icon.
  EXPECT_EQ(config->presets[0].displayIcon(), (Preset::Icon{false, "circle"}));
  EXPECT_EQ(rawTextOf(config->presets[0]), R"({"title":"Customize","action":"openCustomizeZorb"})");
  auto empty = PresetsConfig::fromDynamicConfig(Json{{"presets", Json::array()}}, log);
  // An empty list is a valid config and differs from a failed decode, which would leave the caller
  // with its defaults.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->presets.empty());
  EXPECT_TRUE(lines.empty());

  // The first preset is good, but the unknown action in the second rejects both.
  EXPECT_FALSE(PresetsConfig::fromDynamicConfig(
      Json::parse(R"({"presets":[{"title":"A","action":"openVoice"},{"title":"B","action":"fly"}]})"), log));
  EXPECT_TRUE(loggedOnce("1 Error decoding presets: "));
  EXPECT_EQ(Preset::defaults().size(), 6u);
  EXPECT_EQ(Preset::defaults()[0].displayIcon(), (Preset::Icon{true, "zorb-waveform"}));
}

// Wrong field types do not fail here, unlike in the other records: the text "yes" reads as false
// and the number 7 as an empty name.
TEST_F(DynamicConfigTest, PersonalityPresetsAreReadLeniently) {
  auto presets = PersonalityPreset::fromConfigValue(Json::parse(
      R"({"personalityPresets":[{"name":"Pirate","isPreset":"yes","prompt":"Arr"},{"name":7}]})"));
  ASSERT_EQ(presets.size(), 2u);
  EXPECT_EQ(presets[0].name, "Pirate");
  EXPECT_FALSE(presets[0].isPreset);
  EXPECT_EQ(presets[1].name, "");
  // Leniency ends at the list itself. A value that is no array, or one element that is no object,
  // gives an empty result, even when another element is good.
  EXPECT_TRUE(PersonalityPreset::fromConfigValue(Json::parse(R"({"personalityPresets":{"name":"x"}})")).empty());
  EXPECT_TRUE(PersonalityPreset::fromConfigValue(Json::parse(R"({"personalityPresets":[{"name":"x"},3]})")).empty());
  EXPECT_EQ(PersonalityPreset::custom().personalityId, "custom");
}

// ---- Traffic banners ----

TEST_F(DynamicConfigTest, TrafficBannersPickFirstExactScreen) {
  auto config = TrafficBannerConfig::fromDynamicConfig(
      Json::parse(R"({"banners":[{"screen":"Chat","title":"x"},{"screen":"chat","title":"first"},
                                 {"screen":"chat","title":"second","icon":"i"}]})"),
      log);
  ASSERT_TRUE(config);
  // Screen names match by exact case, so the Chat banner is passed over, and of the two chat
  // banners the earlier one wins.
  EXPECT_EQ(config->banner("chat")->title, "first");
  EXPECT_FALSE(config->banner("chat")->icon);
  EXPECT_FALSE(config->banner("auth"));
  EXPECT_TRUE(lines.empty());
  // The banner list is required, so an empty object fails instead of giving a config without
  // banners.
  EXPECT_FALSE(TrafficBannerConfig::fromDynamicConfig(Json::object(), log));
  EXPECT_TRUE(loggedOnce("1 Error decoding traffic config: "));
}

// ---- Typeaheads ----

TEST_F(DynamicConfigTest, TypeaheadsConfigFallsBackWhole) {
  Json full = Json::parse(R"({"minCharacters":2,"maxCharacters":40,"debounceTime":0.3,
      "sendMessageOnSelection":false,"provider":"zorb","includeAnswers":false})");
  auto config = TypeaheadsConfig::fromDynamicConfig(full, log);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->provider, TypeaheadsConfig::Provider::zorb);
  EXPECT_EQ(config->debounceTime, 0.3);
  // Starts from a complete config and removes or spoils one key at a time, so a failure can come
  // from that key alone.
  Json missing = full;
  missing.erase("includeAnswers");
  EXPECT_FALSE(TypeaheadsConfig::fromDynamicConfig(missing, log));
  Json badProvider = full;
  badProvider["provider"] = "google";
  EXPECT_FALSE(TypeaheadsConfig::fromDynamicConfig(badProvider, log));
  // One line per failed decode, which is why the single-line helper is not used here.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("1 Error decoding typeaheads config: "));
  const TypeaheadsConfig defaults;
  EXPECT_EQ(defaults, (TypeaheadsConfig{3, 50, 0.15, true, TypeaheadsConfig::Provider::bing, true}));
  // Both limits are inclusive: with a minimum of 3 and a maximum of 50, lengths 3 and 50 look up,
  // while 2 and 51 do not. The accented text has three characters in five bytes.
  EXPECT_FALSE(defaults.looksUp("ab"));
  EXPECT_TRUE(defaults.looksUp("abc"));
  EXPECT_TRUE(defaults.looksUp("héé"));
  EXPECT_TRUE(defaults.looksUp(std::string(50, 'x')));
  EXPECT_FALSE(defaults.looksUp(std::string(51, 'x')));
}

TEST_F(DynamicConfigTest, SuggestionResponseFlattensQueries) {
  // Flattening skips the suggestion without a query and the group without suggestions, and keeps
  // the order across groups, which leaves a, b and c. The unknown key is ignored.
  auto response = foundation::JsonDecoder().decode<BindTypeaheadsResponse>(R"({"suggestionGroups":[
      {"name":"Web","searchSuggestions":[{"query":"a"},{"displayText":"no query"}]},
      {"name":"Empty"},
      {"searchSuggestions":[{"query":"b","url":"u"},{"query":"c"}]}],"extra":1})");
  ASSERT_TRUE(response);
  Typeaheads result = response->result();
  // Without a query context the original text is empty rather than an error.
  EXPECT_EQ(result.original, "");
  ASSERT_EQ(result.typeaheads.size(), 3u);
  EXPECT_EQ(result.typeaheads[2].query, "c");
  EXPECT_FALSE(result.typeaheads[0].img);
  // The group list is the required part; a context alone does not decode.
  EXPECT_FALSE(foundation::JsonDecoder().decode<BindTypeaheadsResponse>(R"({"queryContext":{}})"));
  auto withContext = foundation::JsonDecoder().decode<BindTypeaheadsResponse>(
      R"({"suggestionGroups":[],"queryContext":{"originalQuery":"hel"}})");
  EXPECT_EQ(withContext->result().original, "hel");
  EXPECT_EQ(rawTextOf(Typeahead{"q", std::nullopt, Typeahead::ResultType::answer}), R"({"query":"q","type":"answer"})");
}

// ---- Update banner ----

TEST_F(DynamicConfigTest, UpdateBannerVersionsAndVisibility) {
  // Versions compare number by number, not as text: 10 is above 9 in the first row, and 02 counts
  // as 2, which is above 1 in the fifth. An empty app version is older than 1.0.0.
  struct Case {
    const char* latest;
    const char* app;
    bool newer;
  } cases[] = {{"1.10.0", "1.9.0", true}, {"1.2.0", "1.2.0", false}, {"2.0", "1.9.9", true},
               {"1.2", "1.2.1", false},   {"1.02", "1.1", true},     {"1.0.0", "", true}};
  for (const auto& c : cases) {
    UpdateBannerConfig config{.latest = c.latest};
    EXPECT_EQ(config.shouldShow(c.app, false), c.newer) << c.latest << " vs " << c.app;
  }
  UpdateBannerConfig config{.latest = "9.0"};
  // The second argument says that there are messages. They hide the banner even for a newer
  // version, unless the config allows it to be shown anyway.
  EXPECT_FALSE(config.shouldShow("1.0", true));
  config.shownEvenWhenHasMessages = true;
  EXPECT_TRUE(config.shouldShow("1.0", true));

  auto empty = UpdateBannerConfig::fromDynamicConfig(Json::object(), log);
  ASSERT_TRUE(empty);
  // An empty config decodes, but with no latest version there is nothing to announce.
  EXPECT_FALSE(empty->shouldShow("1.0", false));
  EXPECT_EQ(rawTextOf(*empty), "{}");
  EXPECT_FALSE(UpdateBannerConfig::fromDynamicConfig(Json{{"shownEvenWhenHasMessages", "yes"}}, log));
  EXPECT_TRUE(loggedOnce("1 Error decoding update banner config: "));
}

// ---- Voice mode ----

TEST_F(DynamicConfigTest, VoiceConfigNeedsVoicesAndPersonalities) {
  auto minimal = VoiceModeConfig::fromDynamicConfig(
      Json{{"voices", Json::array()}, {"personalities", Json::array()}}, log);
  ASSERT_TRUE(minimal);
  // Presence is checked on the optionals, so a flag that was given as false would fail this line
  // too.
  EXPECT_FALSE(minimal->enableVoiceMode || minimal->voiceUrl || minimal->maxExportSeconds);
  // The fallback of 135 seconds is applied on reading and is not stored, so the written form below
  // has just the two required lists.
  EXPECT_EQ(minimal->maxExportSecondsOrDefault(), 135.0);
  EXPECT_EQ(rawTextOf(*minimal), R"({"voices":[],"personalities":[]})");

  EXPECT_FALSE(VoiceModeConfig::fromDynamicConfig(Json{{"voices", Json::array()}}, log));
  EXPECT_TRUE(loggedOnce("2 Could not decode dynamic config: "));
  lines.clear();
  // The failure sits two levels down, in a preset with nothing but a title, and still fails the
  // whole config.
  EXPECT_FALSE(VoiceModeConfig::fromDynamicConfig(
      Json::parse(R"({"voices":[],"personalities":[{"title":"A","presets":[{"title":"x"}]}]})"), log));
  EXPECT_TRUE(loggedOnce("2 Could not decode dynamic config: "));
}

TEST_F(DynamicConfigTest, VoicePersonalityDefaultsAndTextForm) {
  auto config = VoiceModeConfig::fromDynamicConfig(
      Json::parse(R"({"voices":[{"id":"v","name":"Ara","description":"warm"}],
                      "personalities":[{"title":"Coach","prompt":"Be brief"}],"voiceModePlacement":2})"),
      log);
  ASSERT_TRUE(config);
  const VoicePersonality& p = config->personalities[0];
  // A personality without an id takes its title as id, and a missing isCustom reads as false.
  EXPECT_EQ(p.id, "Coach");
  EXPECT_FALSE(p.isCustom);
  // The raw text writes absent fields as null, unlike the config's own form, which leaves them
  // out.
  EXPECT_EQ(p.rawValue(), R"({"id":"Coach","isCustom":false,"title":"Coach","prompt":"Be brief","image":null,)"
                          R"("icon":null,"mature":null,"kids":null,"enableSearch":null,"presets":null})");
  EXPECT_EQ(VoicePersonality::fromRawValue(p.rawValue()), p);
  // Built in code, this value has no id. The title is filled in when the text is read back, so the
  // round trip returns an id that the original did not have.
  VoicePersonality noID{.title = "T"};
  EXPECT_EQ(VoicePersonality::fromRawValue(noID.rawValue())->id, "T");
  EXPECT_FALSE(VoicePersonality::fromRawValue(R"({"title":5})"));
}

TEST_F(DynamicConfigTest, VoicePromptParts) {
  // The split is made at the first separator, so later ones stay in the text. If the separator
  // leaves either side empty, there is no title and the prompt is returned whole.
  struct Case {
    const char* prompt;
    std::optional<std::string> title;
    const char* text;
  } cases[] = {
      {"Coach - Be brief - really", "Coach", "Be brief - really"},
      {" - starts with separator", std::nullopt, " - starts with separator"},
      {"ends with separator - ", std::nullopt, "ends with separator - "},
      {"no separator", std::nullopt, "no separator"},
  };
  for (const auto& c : cases) {
    auto [title, text] = VoicePersonality{.prompt = c.prompt}.promptParts();
    EXPECT_EQ(title, c.title) << c.prompt;
    EXPECT_EQ(text, c.text) << c.prompt;
  }
}

TEST_F(DynamicConfigTest, VoiceAvailabilityAndSelectedPersonality) {
  VoiceModeConfig config;
  EXPECT_FALSE(voiceModeEnabledByConfig(std::nullopt, true));
  // An unset switch counts as off, just like a missing config.
  EXPECT_FALSE(voiceModeEnabledByConfig(config, true));
  config.enableVoiceMode = true;
  EXPECT_TRUE(voiceModeEnabledByConfig(config, true));
  EXPECT_FALSE(voiceModeEnabledByConfig(config, false));
  config.forceEnableVoiceMode = true;
  // The forced switch wins over the second argument, which could otherwise turn voice mode off.
  EXPECT_TRUE(voiceModeEnabledByConfig(config, false));

  config.personalities = {{.id = "a", .title = "A"}, {.id = "b", .title = "B"}};
  std::vector<VoicePersonality> custom{{.id = "mine", .isCustom = true, .title = "Mine"}};
  // The selected id is looked for among the config's personalities and the custom ones. If it is
  // in neither, the first config personality is used, here a.
  EXPECT_EQ(selectedVoicePersonality(config, custom, "b").id, "b");
  EXPECT_EQ(selectedVoicePersonality(config, custom, "mine").id, "mine");
  EXPECT_EQ(selectedVoicePersonality(config, custom, "gone").id, "a");
  EXPECT_EQ(selectedVoicePersonality(std::nullopt, custom, "mine").id, "mine");
  // With no config and no selection a built-in personality is returned, so the caller gets a
  // usable value in this case too.
  EXPECT_EQ(selectedVoicePersonality(std::nullopt, custom, std::nullopt).title, "Default");
}

TEST_F(DynamicConfigTest, VoicePersonalityFilter) {
  // One personality for each kind, with the id equal to the title, so the expected lists below
  // read as kinds.
  std::vector<VoicePersonality> all{{.id = "plain", .title = "plain"},
                                    {.id = "mature", .title = "mature", .mature = true},
                                    {.id = "kid", .title = "kid", .kids = true}};
  auto ids = [](const std::vector<VoicePersonality>& list) {
    std::vector<std::string> out;
    // Dereferences the id without a check, so the personalities in this table must have one set.
    for (const auto& p : list) out.push_back(*p.id);
    return out;
  };
  using Ids = std::vector<std::string>;
  struct Case {
    const char* name;
    VoicePersonalitySettings settings;
    std::vector<VoicePersonality> list;
    Ids expected;
  } cases[] = {
      {"kids mode", {.enableKidsMode = true, .currentYear = 2026}, all, {"kid"}},
      {"kids mode without kids", {.enableKidsMode = true, .enableNSFWVoice = true, .currentYear = 2026},
       {all[0], all[1]}, {"plain", "mature"}},
      {"mature on, age unknown", {.enableNSFWVoice = true, .currentYear = 2026}, all, {"plain", "mature", "kid"}},
      {"mature on, under 18", {.enableNSFWVoice = true, .birthYear = 2010, .currentYear = 2026}, all, {"plain", "kid"}},
      {"mature on, exactly 18", {.enableNSFWVoice = true, .birthYear = 2008, .currentYear = 2026}, all,
       {"plain", "mature", "kid"}},
      {"mature off", {.enableNSFWVoice = false, .birthYear = 1980, .currentYear = 2026}, all, {"plain", "kid"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(filterVoicePersonalities(c.settings, c.list)), c.expected) << c.name;
}

}  // namespace
}  // namespace zorb::models
