/*
 * Checks the values exchanged with the rendering engine: configuration written to and read from
 * JSON, raw numbers mapped to command cases, keyframe modifiers and decoded frame-rate reports.
 * The conversions share one contract: input that doesn't fit yields an error or an empty result
 * instead of a default value. Most tests are tables or lists of inputs, so a new case usually
 * needs just another row.
 */
#include <gtest/gtest.h>

#include "app/companions/animation/avatar_engine_configuration.h"
#include "app/companions/animation/engine_commands.h"
#include "app/companions/animation/engine_events.h"

namespace zorb::companions {
namespace {

TEST(AvatarEngineConfigurationTest, EncodesOnlyPresentKeysInOrder) {
  using Outfit = AvatarEngineConfiguration::OutfitConfig;
  static const struct {
    AvatarEngineConfiguration config;
    const char* json;
  } cases[] = {
      {{}, "{}"},
      {{.outfitConfig = Outfit{.clothId = "dress"}}, R"({"outfitConfig":{"clothId":"dress"}})"},
      {{.outfitConfig = Outfit{.clothId = "a", .hairId = "b", .backgroundId = "c"},
        .hairColor = ColorHSV{0.5, 0.25, 1, 0.75}},
       R"({"outfitConfig":{"clothId":"a","hairId":"b","backgroundId":"c"},"hairColor":{"h":0.5,"s":0.25,"v":1.0,"intensity":0.75}})"},
  };
  for (const auto& c : cases) {
    // The text is compared exactly, so key order and number format count: absent fields are left
    // out rather than written as null, and a whole number keeps its decimal, as in 1.0.
    EXPECT_EQ(c.config.toJsonText(), c.json);
    auto back = AvatarEngineConfiguration::fromJsonText(c.json);
    ASSERT_TRUE(back.ok()) << c.json;
    // Reading the text back must restore the same configuration, which also shows that a missing
    // key comes back as an absent field.
    EXPECT_EQ(*back, c.config);
  }
}

// The refused inputs include a wrong top-level type, wrong value types at two depths and a colour
// with only one of its four components.
TEST(AvatarEngineConfigurationTest, RefusesMalformedJsonWithAnError) {
  for (const char* text : {"", "[1]", R"({"outfitConfig":3})", R"({"outfitConfig":{"clothId":4}})",
                           R"({"hairColor":{"h":1}})"}) {
    EXPECT_FALSE(AvatarEngineConfiguration::fromJsonText(text).ok()) << text;
  }
  // An explicit null is accepted, unlike a wrong type: the outfit object itself is present, but
  // its clothId is empty.
  auto nulls = AvatarEngineConfiguration::fromJsonText(R"({"outfitConfig":{"clothId":null},"hairColor":null})");
  ASSERT_TRUE(nulls.ok());
  EXPECT_FALSE(nulls->outfitConfig->clothId);
}

TEST(EngineCommandsTest, RawValuesOutsideTheTablesGiveNoCase) {
  EXPECT_EQ(mirelAnimationCommand(5), MirelAnimationCommandType::TEASE);
  EXPECT_FALSE(mirelAnimationCommand(10));
  EXPECT_FALSE(mirelAnimationCommand(-1));
  // The pairs around a table's end pin its limit: 11 still maps to a case and 12 gives none.
  EXPECT_EQ(domricEffect(11), DomricEffectType::SELFIE_OFF);
  EXPECT_FALSE(domricEffect(12));
  EXPECT_EQ(domricAnimationCommand(0), DomricAnimationCommandType::SPIN);
  EXPECT_FALSE(domricAnimationCommand(1));
  EXPECT_FALSE(pelkoEffect(2));
  EXPECT_EQ(kDomricFingersSnap, "onFingersSnap");
  // These raw values are not contiguous, since 99 is valid and 2 is not, so a plain range check
  // could not replace the lookup.
  EXPECT_EQ(avatarAppearanceItemType(99), AvatarAppearanceItemType::background);
  EXPECT_FALSE(avatarAppearanceItemType(2));
}

TEST(EngineCommandsTest, PushesMoveOnlyTheRootOfTheLaterFrames) {
  static const struct {
    AnimationModifier::Kind kind;
    int axis;
    float sign;
  } cases[] = {
      {AnimationModifier::Kind::pushLeft, 0, -1}, {AnimationModifier::Kind::pushRight, 0, 1},
      {AnimationModifier::Kind::pushBack, 2, -1}, {AnimationModifier::Kind::pushFront, 2, 1},
  };
  for (const auto& c : cases) {
    std::vector<Keyframe> frames(3, Keyframe{std::vector<float>(213, 1.0f), std::vector<float>(284, 0.0f), {}});
    // With amount 1.0 the shift grows by 2 per frame from zero. For pushLeft, x goes 1, -1, -3
    // over the three frames.
    applyModifier(frames, {c.kind, 1.0f});
    EXPECT_EQ(frames[0].positions[c.axis], 1.0f);
    EXPECT_EQ(frames[1].positions[c.axis], 1.0f + c.sign * 2);
    EXPECT_EQ(frames[2].positions[c.axis], 1.0f + c.sign * 4);
    // Index 1 is the root's remaining axis, which none of the four pushes touch, and index 3 is
    // the first value after the root's triple.
    EXPECT_EQ(frames[2].positions[1], 1.0f);
    EXPECT_EQ(frames[2].positions[3], 1.0f);
  }
  std::vector<Keyframe> frames(3, Keyframe{std::vector<float>(213, 1.0f), {}, {}});
  // The none modifier has to leave each position exactly as it was, in later frames as well as the
  // first.
  applyModifier(frames, AnimationModifier::none());
  for (const auto& f : frames) EXPECT_EQ(f.positions, std::vector<float>(213, 1.0f));
}

TEST(EngineFpsTrackingEventTest, DecodesRequiredKeysAndDropsBadReports) {
  const std::string full =
      R"({"averageFps":29.5,"criticalFpsRatio":0.1,"qualityPresetName":"high","timeSinceStartup":12,)"
      R"("timeSinceTrackingSessionStart":10,"trackingSessionIndex":2,"sceneId":"1","clothId":"dress",)"
      R"("backgroundIds":["a","b"]})";
  auto e = EngineFpsTrackingEvent::decode(full);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->averageFps, 29.5);
  EXPECT_EQ(e->trackingSessionIndex, 2);
  EXPECT_EQ(e->clothId, "dress");
  // The report has no hairId key, yet it decodes, so that field is optional and simply stays
  // empty.
  EXPECT_FALSE(e->hairId);
  EXPECT_EQ(e->backgroundIds, (std::vector<std::string>{"a", "b"}));
  // The two long reports each spoil one value: 1.5 is no whole session index, and text is no frame
  // rate. A bad value drops the whole report, not just its field.
  for (const char* bad : {"{}", "not json", "[]",
                          R"({"averageFps":1,"criticalFpsRatio":0,"qualityPresetName":"q","timeSinceStartup":1,)"
                          R"("timeSinceTrackingSessionStart":1,"trackingSessionIndex":1.5,"sceneId":"1"})",
                          R"({"averageFps":"fast","criticalFpsRatio":0,"qualityPresetName":"q","timeSinceStartup":1,)"
                          R"("timeSinceTrackingSessionStart":1,"trackingSessionIndex":1,"sceneId":"1"})"}) {
    EXPECT_FALSE(EngineFpsTrackingEvent::decode(bad)) << bad;
  }
}

}  // namespace
}  // namespace zorb::companions
