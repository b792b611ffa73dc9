// The coding rules of every companion configuration record, checked field by
// field on a full sample of each record kind: required fields missing, null
// or mistyped; optional fields null or mistyped; integers fractional or too
// wide; unknown keys; and a round trip that writes no unset key.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/companions/config/avatar_config.h"
#include "app/companions/config/avatar_config_extras.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::companions {
namespace {

using nlohmann::json;

// Checks the JSON coding of the configuration records from tables: a full sample of a record and a
// list of its fields with their kinds. `checkCoding` derives faulty and reduced variants from the
// sample, one field at a time, and decodes them through a `Coder`, a plain function pointer that
// hides the record type. `roundTrip` adds the way back, so that what is written can be compared
// with what was read. The tests at the end supply the tables, followed by separate checks for
// lookups, unions, equality and hashes.
enum class Kind { text, integer, int32, boolean, number, list, object };
// One row of a table. `required` decides whether a missing or null value must fail or read as
// unset, and `kind` picks the mistyped value and turns on the extra number checks.
struct Field {
  const char* key;
  bool required;
  Kind kind;
};

// Failure comes back as a value in the `Result`, so a check can look at the message instead of
// catching an exception.
template <class T>
Result<T> decodeJson(const json& value) {
  return foundation::JsonDecoder().decodeJson<T>(value);
}

// What the checks need of one record type: whether a value decodes (and
// why not), and the text the decoded record encodes to. The checks below are
// compiled once and reach the record type only through this.
struct Coded {
  bool decoded = false;
  // Filled when decoding fails; it is the text searched for the name of the offending key.
  std::string error;
  // Unset both when decoding failed and when encoding failed; `decoded` tells the two apart.
  std::optional<std::string> text;
};
using Coder = Coded (*)(const json&);

// One instance exists per record type, and its address serves as the `Coder`. Just this thin layer
// is compiled anew for each record.
template <class T>
Coded codeJson(const json& value) {
  auto decoded = decodeJson<T>(value);
  if (!decoded.ok()) return {false, decoded.error().message(), std::nullopt};
  auto text = foundation::JsonEncoder().encode(*decoded);
  return {true, "", text.ok() ? std::optional<std::string>(*text) : std::nullopt};
}

// Reads a value and returns the JSON that the decoded record is written as. If the value does not
// decode, the failure is reported here and a null value is returned, so the caller's comparison
// with an object fails as well.
json roundTrip(Coder coder, const json& value) {
  Coded coded = coder(value);
  EXPECT_TRUE(coded.decoded) << value.dump() << coded.error;
  if (!coded.decoded) return {};
  EXPECT_TRUE(coded.text.has_value());
  return json::parse(coded.text.value_or(""));
}

// Overload for callers that know the record type, such as the union test.
template <class T>
json roundTrip(const json& value) {
  return roundTrip(&codeJson<T>, value);
}

// Picks near misses where a lenient reader might convert: a number for text, "5" for an integer, 1
// for a boolean. List and object are swapped for each other.
json wrongType(Kind kind) {
  switch (kind) {
    case Kind::text: return 5;
    case Kind::integer:
    case Kind::int32: return "5";
    case Kind::boolean: return 1;
    case Kind::number: return "1.5";
    case Kind::list: return json::object({{"a", 1}});
    case Kind::object: return json::array({1});
  }
  // Not reached for the listed kinds, which all return above; it gives the function a value on
  // every path.
  return nullptr;
}

// Each variant is the full sample with a single key changed, so a failure points to that key. The
// two trace scopes add the record and the key to the message.
void checkCoding(Coder coder, const char* name, const json& sample, const std::vector<Field>& fields) {
  SCOPED_TRACE(name);
  // Catches a field added to the sample but not to the table, or the reverse. ASSERT leaves this
  // function only, so the test goes on with its next record.
  ASSERT_EQ(sample.size(), fields.size()) << "the sample sets every field";
  // The comparison ignores key order and compares numbers by value, so 31.0 written as 31 would
  // still match.
  EXPECT_EQ(roundTrip(coder, sample), sample);
  json extra = sample;
  // The unknown value is itself nested, so skipping it has to cover a whole subtree and not just a
  // plain value.
  extra["unknownKey"] = json::object({{"deep", json::array({1, "x"})}});
  EXPECT_EQ(roundTrip(coder, extra), sample) << "unknown keys are ignored";

  for (const Field& f : fields) {
    SCOPED_TRACE(f.key);
    // With equal sizes and no key listed twice, finding each table key in the sample means that
    // both hold the same keys.
    ASSERT_TRUE(sample.contains(f.key));
    json missing = sample;
    missing.erase(f.key);
    json null = sample;
    null[f.key] = nullptr;
    if (f.required) {
      for (const json& bad : {missing, null}) {
        Coded r = coder(bad);
        ASSERT_FALSE(r.decoded);
        // Failing is not enough: the message has to name the key, so that a broken configuration
        // can be traced to its field.
        EXPECT_NE(r.error.find(f.key), std::string::npos) << r.error;
      }
    } else {
      // Compared with `missing` itself, so an unset field that came back as null or as a default
      // value would fail.
      EXPECT_EQ(roundTrip(coder, missing), missing);
      EXPECT_EQ(roundTrip(coder, null), missing) << "null reads as unset and is not written";
    }
    json mistyped = sample;
    mistyped[f.key] = wrongType(f.kind);
    // Holds for optional fields too: a wrong type is an error and is not treated as unset.
    EXPECT_FALSE(coder(mistyped).decoded);
    if (f.kind == Kind::integer || f.kind == Kind::int32) {
      json fractional = sample;
      // A fraction must be refused, not cut down to 3.
      fractional[f.key] = 3.5;
      EXPECT_FALSE(coder(fractional).decoded);
      json wide = sample;
      // Each value is one above the largest that fits: 2147483647 for 32 bits, 9223372036854775807
      // for 64 bits. The second needs an unsigned literal because it no longer fits a signed one.
      wide[f.key] = f.kind == Kind::int32 ? json(2147483648LL) : json(9223372036854775808ULL);
      EXPECT_FALSE(coder(wide).decoded);
      json integral = sample;
      // Stored by the JSON library as a floating-point number, unlike 4, yet it has to be accepted
      // because it has no fraction.
      integral[f.key] = 4.0;
      EXPECT_TRUE(coder(integral).decoded) << "an integral number is an integer";
    }
  }
}

// Turns the record type into a function pointer, so the long function above is compiled once and
// not per record.
template <class T>
void checkCoding(const char* name, const json& sample, const std::vector<Field>& fields) {
  checkCoding(&codeJson<T>, name, sample, fields);
}

// Short names for required and optional keep the rows of the tables below narrow.
constexpr bool R = true;
constexpr bool O = false;

// Shared by the appearance tests, both alone and nested in a collection. The background is a
// union: the key names the case, and its value sits under "_0".
const json kOutfitMockup = {{"item", {{"id", "dress"}, {"background", {{"generative", {{"_0", "sea"}}}}}}},
                            {"title", "Dress"},
                            {"bundleImageName", "dress_tile"}};
const json kColor = {{"h", 31.0}, {"s", 67.0}, {"v", 75.0}, {"intensity", 0.5}};
// Uses `kColor`, so it must stay below it: variables at this level are initialised in the order in
// which they are declared in the file.
const json kHairColor = {{"id", "c1"}, {"color", kColor}, {"uiColor", kColor}, {"prompt", "Auburn"}};
const json kCustomPrompt = {{"version", 1}, {"id", "coach"}, {"name", "Coach"}, {"systemPrompt", "Be strict."},
                            {"greetings", {"Ready?"}}, {"shouldReplaceSystemPrompt", true}};
const json kEnvironment = {{"id", 1}, {"name", "harbour"}, {"objects", {"boats"}}, {"actions", {"watching"}},
                           {"sceneTemplate", "{greeting} {fu}"}, {"time", {18, 19}}, {"templates", {0, 3}},
                           {"envPrompt", "a harbour"}};
// Contains `kEnvironment` and so has to follow it. The empty list is spelled `json::array()`
// because an empty pair of braces would not become a list.
const json kGenerator = {{"templates", {"{greeting}"}}, {"environments", {kEnvironment}},
                         {"generalGreetings", {"Hi"}}, {"morningGreetings", json::array()},
                         {"eveningGreetings", {"Evening"}}, {"midnightGreetings", {"Late"}},
                         {"followUps", {"How are you?"}}, {"inst_prompt", "Say:"}};
// Both bounds are plain integers, and 0 is a set value that has to be written back.
const json kState = {{"name", "Friends"}, {"minScore", 0}, {"maxScore", 10}, {"voicePrompt", "Relax."}};
// Fills the optional fields as well, since the same value is the full sample for its own record
// type further down.
const json kLegacyItem = {{"id", "dress"}, {"prompt", "A dress"}, {"bg", {{"predefined", {{"_0", 2}}}}},
                          {"musicPrompt", "jazz"}, {"functionArgument", "dress"}};
// Wraps `kLegacyItem` as the value of the single key "item", the same shape that
// `LegacyAvatarOutfit` is checked with.
const json kLegacyMockup = {{"outfit", {{"item", kLegacyItem}}}, {"description", "Dress"}, {"bundleImageName", "d"}};

TEST(CompanionConfigCodingTest, ConfigurationRecords) {
  checkCoding<AvatarCharacter>(
      "AvatarCharacter",
      {{"version", 1}, {"id", "mirel"}, {"name", "Mirel"}, {"imageName", "mirel"}, {"voiceId", "shimmer"},
       {"bubbleText", "Hi"}, {"characterSceneId", 1}, {"sharingText", "Share"}, {"nsfw", false}, {"about", "a"}},
      {{"version", R, Kind::integer}, {"id", R, Kind::text}, {"name", R, Kind::text}, {"imageName", R, Kind::text},
       {"voiceId", R, Kind::text}, {"bubbleText", O, Kind::text}, {"characterSceneId", R, Kind::integer},
       {"sharingText", R, Kind::text}, {"nsfw", O, Kind::boolean}, {"about", O, Kind::text}});
  checkCoding<AvatarEndpoints>(
      "AvatarEndpoints",
      {{"version", 1}, {"avatarDetectActions", "/a"}, {"bgChange", ""}, {"romanceMeter", "/r"},
       {"bgMusic", "http://h/m"}, {"bgImages", "http://h/i"}},
      {{"version", R, Kind::integer}, {"avatarDetectActions", R, Kind::text}, {"bgChange", R, Kind::text},
       {"romanceMeter", R, Kind::text}, {"bgMusic", R, Kind::text}, {"bgImages", R, Kind::text}});
  // Two plain strings in braces form a list; braces become an object only if each element is a
  // pair that starts with a string.
  checkCoding<AvatarMusic>("AvatarMusic", {{"version", 1}, {"tracks", {"a.mp3", "b.mp3"}}, {"avatarId", "mirel"}},
                           {{"version", R, Kind::integer}, {"tracks", R, Kind::list}, {"avatarId", R, Kind::text}});
  // The style fields are 32-bit, and the sample uses both ends of that range, -2147483648 and
  // 2147483647. The derived check with 2147483648 then shows that the limit lies exactly there.
  checkCoding<AvatarGenerationSetting>(
      "AvatarGenerationSetting",
      {{"version", 1}, {"avatarId", "none"}, {"denoiseStepsBody", 8}, {"cfgBody", 1.5}, {"cfgFace", 2.25},
       {"animationStyle", -2147483648LL}, {"faceAnimationStyle", 2147483647}, {"idleAnimationStyle", 0},
       {"enableNormalization", true}, {"useSimpleEulerSampler", false}, {"wristResetFramesCount", 4},
       {"thumbResetFramesCount", 3}},
      {{"version", R, Kind::integer}, {"avatarId", R, Kind::text}, {"denoiseStepsBody", O, Kind::integer},
       {"cfgBody", O, Kind::number}, {"cfgFace", O, Kind::number}, {"animationStyle", O, Kind::int32},
       {"faceAnimationStyle", O, Kind::int32}, {"idleAnimationStyle", O, Kind::int32},
       {"enableNormalization", O, Kind::boolean}, {"useSimpleEulerSampler", O, Kind::boolean},
       {"wristResetFramesCount", O, Kind::integer}, {"thumbResetFramesCount", O, Kind::integer}});
  // Nested records are given with few or no optional fields, so the round trip also shows that
  // unset keys stay out at depth. The additional pair of braces around a nested record makes a
  // list with one element; without it the value would be an object and fail to decode as a list.
  checkCoding<AvatarConfig>(
      "AvatarConfig",
      {{"version", 3},
       {"generationSettings", {{{"version", 1}, {"avatarId", "none"}}}},
       {"music", json::array()},
       {"characters", json::array()},
       {"prompts", {{{"version", 1}, {"id", "p"}, {"avatarId", "mirel"}}}},
       {"externalPrompts", {"avatar_prompt_x"}},
       {"romanceMeterConfig", {{"version", 1}, {"id", "m"}, {"relationshipStates", json::array()}}},
       {"showHiddenGoals", true},
       {"hiddenGoals", json::array()},
       {"lockedAbilities", json::array()},
       {"outfits", {{{"avatarId", "mirel"}, {"outfits", {kLegacyMockup}}}}},
       {"avatarEndpoints",
        {{"version", 1}, {"avatarDetectActions", "/a"}, {"bgChange", "/b"}, {"romanceMeter", "/r"},
         {"bgMusic", "/m"}, {"bgImages", "/i"}}}},
      {{"version", R, Kind::integer}, {"generationSettings", O, Kind::list}, {"music", R, Kind::list},
       {"characters", R, Kind::list}, {"prompts", O, Kind::list}, {"externalPrompts", O, Kind::list},
       {"romanceMeterConfig", O, Kind::object}, {"showHiddenGoals", O, Kind::boolean},
       {"hiddenGoals", O, Kind::list}, {"lockedAbilities", O, Kind::list}, {"outfits", O, Kind::list},
       {"avatarEndpoints", O, Kind::object}});
}

TEST(CompanionConfigCodingTest, AppearanceCatalogues) {
  // The four lists are optional, so a companion may offer, say, outfits and no hair colours.
  checkCoding<AvatarConfigExtras::AppearanceCollection>(
      "AppearanceCollection",
      {{"outfits", {kOutfitMockup}},
       {"hairStyles", {{{"item", {{"id", "long"}, {"prompt", "Long"}}}, {"title", "Long"}, {"bundleImageName", "l"}}}},
       {"hairColors", {kHairColor}},
       {"backgrounds", {{{"item", {{"asset", {{"_0", "beach"}, {"prompt", "Beach"}}}}}, {"title", "Beach"},
                         {"bundleImageName", "b"}}}}},
      {{"outfits", O, Kind::list}, {"hairStyles", O, Kind::list}, {"hairColors", O, Kind::list},
       {"backgrounds", O, Kind::list}});
  // `appearance` is an object keyed by companion id. One entry is empty and one is filled, which
  // covers a catalogue with nothing set.
  checkCoding<AvatarConfigExtras>("AvatarConfigExtras",
                                  {{"appearance", {{"mirel", json::object()}, {"bad_tolbek", {{"outfits", {kOutfitMockup}}}}}},
                                   {"outfits", json::array()}},
                                  {{"appearance", O, Kind::object}, {"outfits", O, Kind::list}});
  // `prompt` is the one field that may be left out; both colours must be present even if they are
  // equal, as here.
  checkCoding<AvatarAppearance::HairColor>(
      "HairColor", kHairColor,
      {{"id", R, Kind::text}, {"color", R, Kind::object}, {"uiColor", R, Kind::object}, {"prompt", O, Kind::text}});
  checkCoding<OutfitMockup>("OutfitMockup", kOutfitMockup,
                            {{"item", R, Kind::object}, {"title", R, Kind::text}, {"bundleImageName", R, Kind::text}});

  // An object without keys is a valid value of this type, and the fields then read as unset, not
  // as empty containers.
  auto empty = decodeJson<AvatarConfigExtras>(json::object());
  ASSERT_TRUE(empty.ok());
  EXPECT_FALSE(empty->appearance);
  EXPECT_FALSE(empty->outfits);
  auto one = decodeJson<AvatarConfigExtras>({{"appearance", {{"mirel", json::object()}}}});
  ASSERT_TRUE(one.ok());
  // The lookup returns a pointer that is null for an unknown id, so it is asserted before the
  // lines below dereference it.
  ASSERT_NE(one->appearanceFor("mirel"), nullptr);
  EXPECT_FALSE(one->appearanceFor("mirel")->outfits);
  // The entry exists but its lists are unset; `collection()` can still be used then and yields no
  // ids.
  EXPECT_TRUE(one->appearanceFor("mirel")->collection().allIds().empty());
  // Ids are compared with case: "Mirel" does not find the entry stored under "mirel".
  EXPECT_EQ(one->appearanceFor("Mirel"), nullptr);
}

TEST(CompanionConfigCodingTest, PromptRecords) {
  // No field is optional here, so leaving out even `greetings` or the boolean fails; an absent
  // list is not read as empty.
  checkCoding<CustomAvatarSystemPrompt>(
      "CustomAvatarSystemPrompt", kCustomPrompt,
      {{"version", R, Kind::integer}, {"id", R, Kind::text}, {"name", R, Kind::text},
       {"systemPrompt", R, Kind::text}, {"greetings", R, Kind::list}, {"shouldReplaceSystemPrompt", R, Kind::boolean}});
  checkCoding<DynamicSystemPrompt>("DynamicSystemPrompt", {{"prompt", "p"}, {"activeAfterExp", 50}},
                                   {{"prompt", R, Kind::text}, {"activeAfterExp", R, Kind::integer}});
  checkCoding<AvatarFollowUpSuggestion>("AvatarFollowUpSuggestion", {{"label", "l"}, {"prompt", "p"}},
                                        {{"label", R, Kind::text}, {"prompt", R, Kind::text}});
  // `timeOfDay` may be absent, unlike `time` in the generator's environments, which is required.
  checkCoding<AvatarReturnerScene>(
      "AvatarReturnerScene",
      {{"version", 1}, {"id", "tea"}, {"textToSay", "Tea?"}, {"bgPrompt", "kitchen"}, {"musicPrompt", "guitar"},
       {"timeOfDay", {6, 7}}},
      {{"version", R, Kind::integer}, {"id", R, Kind::text}, {"textToSay", R, Kind::text},
       {"bgPrompt", O, Kind::text}, {"musicPrompt", O, Kind::text}, {"timeOfDay", O, Kind::list}});
  checkCoding<ReturnerGeneratorEnvironment>(
      "ReturnerGeneratorEnvironment", kEnvironment,
      {{"id", R, Kind::integer}, {"name", R, Kind::text}, {"objects", R, Kind::list}, {"actions", R, Kind::list},
       {"sceneTemplate", R, Kind::text}, {"time", R, Kind::list}, {"templates", R, Kind::list},
       {"envPrompt", R, Kind::text}});
  // The greeting lists for the times of day are required but may be empty, as `morningGreetings`
  // is in the sample.
  checkCoding<ReturnerGeneratorConfig>(
      "ReturnerGeneratorConfig", kGenerator,
      {{"templates", R, Kind::list}, {"environments", R, Kind::list}, {"generalGreetings", R, Kind::list},
       {"morningGreetings", R, Kind::list}, {"eveningGreetings", R, Kind::list},
       {"midnightGreetings", R, Kind::list}, {"followUps", R, Kind::list}, {"inst_prompt", R, Kind::text}});
  // Only the version and the two ids are required, so a prompt record can carry just the parts
  // that a companion uses. The generator configuration can be given in place or named by an id;
  // the sample sets both, and decoding accepts that.
  checkCoding<AvatarPrompt>(
      "AvatarPrompt",
      {{"version", 1}, {"id", "mirel-main"}, {"avatarId", "mirel"}, {"avatarDetectActionsPrompt", "detect"},
       {"systemPrompt", "sys"}, {"textSystemPrompt", "text"}, {"enableCustomSystemPrompts", true},
       {"customSystemPrompts", {kCustomPrompt}}, {"customSystemPromptsTemplate", "tpl"},
       {"dynamicSystemPrompts", {{{"prompt", "p"}, {"activeAfterExp", 5}}}}, {"starters", {"s"}},
       {"returners", {"r"}}, {"returnerScenes", json::array()}, {"useReturnerGeneration", true},
       {"externalReturnerGeneratorConfigID", "gen"}, {"returnerGeneratorConfig", kGenerator},
       {"silenceFollowups", {"still there?"}}, {"scenes", {"bench"}}, {"bgPrompt", "bg"},
       {"bgInferenceAppendPrompt", "soft"}, {"sortColoredImages", false},
       {"followupSuggestions", {{{"label", "l"}, {"prompt", "p"}}}}},
      {{"version", R, Kind::integer}, {"id", R, Kind::text}, {"avatarId", R, Kind::text},
       {"avatarDetectActionsPrompt", O, Kind::text}, {"systemPrompt", O, Kind::text},
       {"textSystemPrompt", O, Kind::text}, {"enableCustomSystemPrompts", O, Kind::boolean},
       {"customSystemPrompts", O, Kind::list}, {"customSystemPromptsTemplate", O, Kind::text},
       {"dynamicSystemPrompts", O, Kind::list}, {"starters", O, Kind::list}, {"returners", O, Kind::list},
       {"returnerScenes", O, Kind::list}, {"useReturnerGeneration", O, Kind::boolean},
       {"externalReturnerGeneratorConfigID", O, Kind::text}, {"returnerGeneratorConfig", O, Kind::object},
       {"silenceFollowups", O, Kind::list}, {"scenes", O, Kind::list}, {"bgPrompt", O, Kind::text},
       {"bgInferenceAppendPrompt", O, Kind::text}, {"sortColoredImages", O, Kind::boolean},
       {"followupSuggestions", O, Kind::list}});
}

TEST(CompanionConfigCodingTest, RelationshipRecords) {
  // `voiceToolDefinition` is text that happens to contain JSON. It is listed as text, so the round
  // trip has to return the same string and not a nested object.
  checkCoding<RomanceMeterConfig>(
      "RomanceMeterConfig",
      {{"version", 1}, {"id", "m"}, {"relationshipStates", {kState}}, {"voiceToolDefinition", "{\"type\":\"function\"}"}},
      {{"version", R, Kind::integer}, {"id", R, Kind::text}, {"relationshipStates", R, Kind::list},
       {"voiceToolDefinition", O, Kind::text}});
  // The score bounds are required, so a state with an open end has to be given an explicit number.
  checkCoding<RelationshipState>("RelationshipState", kState,
                                 {{"name", R, Kind::text}, {"minScore", R, Kind::integer},
                                  {"maxScore", R, Kind::integer}, {"voicePrompt", R, Kind::text}});
  checkCoding<HiddenGoal>(
      "HiddenGoal",
      {{"avatarId", "mirel"}, {"label", "l"}, {"prompt", "p"}, {"lockedLabel", "ll"}, {"lockedPrompt", "lp"},
       {"expRequired", 50}},
      {{"avatarId", R, Kind::text}, {"label", R, Kind::text}, {"prompt", R, Kind::text},
       {"lockedLabel", R, Kind::text}, {"lockedPrompt", R, Kind::text}, {"expRequired", R, Kind::integer}});
  // `requiredExp` may be left out, whereas `expRequired` of a hidden goal may not; the two names
  // are easily confused.
  checkCoding<AvatarLockedAbilities>(
      "AvatarLockedAbilities",
      {{"avatarId", "mirel"}, {"name", "dance"}, {"tag", "{{DANCE}}"}, {"requiredExp", 50}, {"abilitiesAfter", "a"},
       {"abilitiesBefore", "b"}, {"promptAfter", "pa"}, {"promptBefore", "pb"}},
      {{"avatarId", R, Kind::text}, {"name", R, Kind::text}, {"tag", R, Kind::text},
       {"requiredExp", O, Kind::integer}, {"abilitiesAfter", R, Kind::text}, {"abilitiesBefore", R, Kind::text},
       {"promptAfter", R, Kind::text}, {"promptBefore", R, Kind::text}});
}

TEST(CompanionConfigCodingTest, LegacyOutfitRecords) {
  // The three wrappers and the item are checked level by level, so a fault in the innermost record
  // also shows up in the test of that record alone.
  checkCoding<LegacyOutfitCollection>("LegacyOutfitCollection", {{"avatarId", "mirel"}, {"outfits", {kLegacyMockup}}},
                                      {{"avatarId", R, Kind::text}, {"outfits", R, Kind::list}});
  checkCoding<LegacyAvatarOutfitMockup>(
      "LegacyAvatarOutfitMockup", kLegacyMockup,
      {{"outfit", R, Kind::object}, {"description", R, Kind::text}, {"bundleImageName", R, Kind::text}});
  checkCoding<LegacyAvatarOutfit>("LegacyAvatarOutfit", {{"item", kLegacyItem}}, {{"item", R, Kind::object}});
  // Only `id` is required, which is why the equality check at the end can build an item from an id
  // and a background.
  checkCoding<LegacyAvatarOutfitItem>(
      "LegacyAvatarOutfitItem", kLegacyItem,
      {{"id", R, Kind::text}, {"prompt", O, Kind::text}, {"bg", O, Kind::object}, {"musicPrompt", O, Kind::text},
       {"functionArgument", O, Kind::text}});
}

TEST(CompanionConfigCodingTest, OneKeyUnions) {
  // The known keys are the ones that count: "predefined" beside an unknown "other" still reads,
  // while both known keys together, or an unknown key alone, do not. The remaining rows keep a
  // valid key but spoil its value with text for a number, a fraction, a missing "_0" or a null.
  static const struct {
    json value;
    bool reads;
  } cases[] = {
      {{{"generative", {{"_0", "sea"}}}}, true},
      {{{"predefined", {{"_0", 2}}}}, true},
      {{{"predefined", {{"_0", 2}}}, {"other", 1}}, true},
      {{{"generative", {{"_0", "sea"}}}, {"predefined", {{"_0", 2}}}}, false},
      {json::object(), false},
      {{{"other", {{"_0", 2}}}}, false},
      {{{"predefined", {{"_0", "two"}}}}, false},
      {{{"predefined", {{"_0", 2.5}}}}, false},
      {{{"predefined", json::object()}}, false},
      {{{"generative", nullptr}}, false},
  };
  for (const auto& c : cases) {
    auto read = decodeJson<LegacyOutfitBgRequest>(c.value);
    EXPECT_EQ(read.ok(), c.reads) << c.value.dump();
    if (read.ok()) {
      json written = roundTrip<LegacyOutfitBgRequest>(c.value);
      // For the row with "other" the input has two keys and the output one, because the unknown
      // key is not written back.
      EXPECT_EQ(written.size(), 1u);
      // Reading the written text must give an equal value, so the case and its content both
      // survive.
      EXPECT_EQ(decodeJson<LegacyOutfitBgRequest>(written).value(), *read);
    }
  }
  // The table has already shown that this pair is refused; here the reason is checked, so
  // `error()` is read without testing the result first.
  auto both = decodeJson<LegacyOutfitBgRequest>({{"generative", {{"_0", "sea"}}}, {"predefined", {{"_0", 2}}}});
  EXPECT_NE(both.error().message().find("Invalid number of keys found, expected one."), std::string::npos);

  const LegacyAvatarOutfitItem a{.id = "x", .bg = LegacyOutfitBgRequest{{LegacyOutfitBgRequest::Predefined{1}}}};
  LegacyAvatarOutfitItem b = a;
  EXPECT_EQ(a, b);
  // Equal items must have equal hashes, or a hashed container would hold both.
  EXPECT_EQ(a.hashValue(), b.hashValue());
  // The text "1" stands against the number 1 in the copy's original, so the items differ by the
  // case of the union. Their hashes are not compared, since unequal items may share one.
  b.bg = LegacyOutfitBgRequest{{LegacyOutfitBgRequest::Generative{"1"}}};
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zorb::companions
