// Pure pieces of the companion call: the transcript store, the dialogue
// wire format, the relationship levels and layout, the relationship tool's
// change text, the heartbeat pattern and the greeting generator's helpers.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/companions/characters/character_controller.h"
#include "app/companions/characters/heartbeat_haptic.h"
#include "app/companions/characters/messages_store.h"
#include "app/companions/characters/relationship_level.h"
#include "app/companions/characters/starter_controller.h"
#include "app/companions/characters/zorb_api_types.h"

namespace zorb::companions {
namespace {

using nlohmann::json;

// appendMessage adds text to the last message when that is the assistant's and otherwise starts a
// new one, so "Hel" and "lo" become one "Hello". The user turn stored by append ends that reply,
// and "Sure" starts a third message instead of growing the first.
TEST(MessagesStoreTest, CompanionTextJoinsTheLastAssistantMessageAndUserTurnsSplitReplies) {
  MessagesStore store;
  store.appendMessage("Hel");
  store.appendMessage("lo");
  EXPECT_EQ(store.messages(), (std::vector<ZorbMessage>{{"assistant", "Hello"}}));
  store.append({"user", "Spin"});
  store.appendMessage("Sure");
  EXPECT_EQ(store.messages(),
            (std::vector<ZorbMessage>{{"assistant", "Hello"}, {"user", "Spin"}, {"assistant", "Sure"}}));
}

TEST(MessagesStoreTest, RecentMessagesAreTheNewestInOrder) {
  static const struct {
    // first is the index of the oldest message expected back. With 10 stored and 6 asked it is 4,
    // so "4" to "9" come back in that order. Asking for more than is stored returns all of them,
    // and asking for 0 returns none.
    std::size_t stored, asked, first;
  } cases[] = {{4, 6, 0}, {10, 6, 4}, {10, 0, 10}, {0, 6, 0}};
  for (const auto& c : cases) {
    MessagesStore store;
    for (std::size_t i = 0; i < c.stored; ++i) store.append({"user", std::to_string(i)});
    std::vector<ZorbMessage> recent = store.recentMessages(c.asked);
    ASSERT_EQ(recent.size(), c.stored - c.first) << c.stored << " " << c.asked;
    for (std::size_t i = 0; i < recent.size(); ++i) EXPECT_EQ(recent[i].content, std::to_string(c.first + i));
  }
}

TEST(ZorbWireFormatTest, RequestsLeaveUnsetOptionalsOutAndAlwaysSendTools) {
  ZorbRequest bare{{{"user", "hi"}}, "zorb-3", {}, std::nullopt, std::nullopt};
  // The unset optionals leave no key behind, not even a null, while the empty tool list is still
  // written as [].
  EXPECT_EQ(toJson(bare), json::parse(R"({"messages":[{"role":"user","content":"hi"}],"model":"zorb-3","tools":[]})"));

  ZorbTool spin;
  spin.function.name = "spin";
  spin.function.description = "Spin around";
  spin.function.parameters.properties["times"] = {"string", "How often", std::vector<std::string>{"1", "2"}};
  spin.function.parameters.required = std::vector<std::string>{"times"};
  ZorbRequest full{{}, "zorb-3", {spin}, "auto", ZorbResponseFormat{"json_object", std::nullopt}};
  json encoded = toJson(full);
  EXPECT_EQ(encoded["tool_choice"], "auto");
  EXPECT_EQ(encoded["response_format"], json::parse(R"({"type":"json_object"})"));
  EXPECT_EQ(encoded["tools"][0]["function"]["parameters"],
            json::parse(R"({"type":"object","properties":{"times":{"type":"string","description":"How often",
                            "enum":["1","2"]}},"required":["times"]})"));
  // The byte 0xff can't occur in UTF-8, which JSON text requires, so encoding reports failure
  // through its result.
  EXPECT_FALSE(encodeRequest(ZorbRequest{{{"user", std::string("\xff")}}, "m", {}, {}, {}}));
  // The request reads back as written.
  Result<ZorbRequest> back = decodeRequest(encoded);
  ASSERT_TRUE(back) << back.error().describe();
  EXPECT_EQ(back->tools.at(0).function.parameters.properties.at("times").enumValues->size(), 2u);
}

TEST(ZorbWireFormatTest, RepliesNeedEveryRequiredKey) {
  // The unknown key "extra" is accepted, and a null content decodes as unset, as in a reply that
  // just calls a tool.
  const std::string good =
      R"({"id":"r","object":"chat.completion","created":1,"model":"m","extra":true,"choices":[{"index":0,
          "message":{"role":"assistant","content":null,"tool_calls":[{"id":"c","type":"function",
          "function":{"name":"spin","arguments":"{}"}}]},"finish_reason":"tool_calls"}]})";
  Result<ZorbResponse> decoded = decodeResponse(good);
  ASSERT_TRUE(decoded) << decoded.error().describe();
  EXPECT_FALSE(decoded->choices[0].message.content);
  EXPECT_EQ(decoded->choices[0].message.tool_calls->at(0).function.name, "spin");

  // The cases fail at different depths, from text that isn't JSON down to a malformed choice. In
  // the tool call case arguments is an object, where the accepted reply above carries it as text
  // holding JSON.
  static const char* bad[] = {
      "not json",
      R"({"id":"r","object":"o","model":"m","choices":[]})",                // no created
      R"({"id":"r","object":"o","created":1.5,"model":"m","choices":[]})",  // created not an integer
      R"({"id":"r","object":"o","created":1,"model":"m","choices":[{"index":0,"message":{"role":"a"},
          "finish_reason":null}]})",
      R"({"id":"r","object":"o","created":1,"model":"m","choices":[{"index":0,"message":{"role":"a",
          "tool_calls":[{"id":"c","type":"function","function":{"name":"n","arguments":{}}}]},"finish_reason":"s"}]})",
      R"([1,2])",
  };
  for (const char* body : bad) EXPECT_FALSE(decodeResponse(body)) << body;
}

// Parsing is all or nothing: in {"a":"b","c":null} the valid "a" is dropped along with the null.
// An empty object gives an empty map, which a caller can tell apart from the nullopt of bad input.
TEST(ZorbWireFormatTest, ToolArgumentsMustBeAnObjectOfTexts) {
  static const struct {
    const char* arguments;
    std::optional<std::map<std::string, std::string>> parsed;
  } cases[] = {
      {R"({"action":"spin"})", std::map<std::string, std::string>{{"action", "spin"}}},
      {"{}", std::map<std::string, std::string>{}},
      {R"({"times":3})", std::nullopt},
      {R"({"a":"b","c":null})", std::nullopt},
      {R"(["spin"])", std::nullopt},
      {"spin", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseToolArguments(c.arguments), c.parsed) << c.arguments;
}

TEST(ZorbWireFormatTest, FencedJsonIsUnwrappedAndSlashesBecomeAnd) {
  // The fence marked json and its closing marks go, but the newline before the closing marks
  // stays. The slash in rock/pop turns into "and". A fence without the json mark is left as it is,
  // as the third check shows.
  EXPECT_EQ(cleanStructuredContent("```json\n{\"genre\":\"rock/pop\"}\n```"), "{\"genre\":\"rockandpop\"}\n");
  EXPECT_EQ(cleanStructuredContent("{\"a\":1}"), "{\"a\":1}");
  EXPECT_EQ(cleanStructuredContent("```\n{}"), "```\n{}");
}

// Progress is the share of the current level already earned. At 349, level 3 began at 200 and
// spans 150, giving 149/150; at 19999, level 9 began at 4000 and spans 16000. Level 11 begins at
// 25000 and spans 5000, so 27500 is halfway. Negative experience counts as level 1 with no
// progress.
TEST(RelationshipLevelTest, LevelsAndProgressFollowTheFloors) {
  static const struct {
    std::int64_t experience;
    RelationshipLevel level;
  } cases[] = {
      {-5, {1, 0}},   {0, {1, 0}},       {99, {1, 0.99}},   {100, {2, 0}},     {150, {2, 0.5}},
      {349, {3, 149.0 / 150}},           {500, {5, 0}},     {19999, {9, 15999.0 / 16000}},
      {20000, {10, 0}}, {25000, {11, 0}}, {27500, {11, 0.5}},
  };
  for (const auto& c : cases) {
    RelationshipLevel level = relationshipLevel(c.experience);
    EXPECT_EQ(level.level, c.level.level) << c.experience;
    EXPECT_NEAR(level.progress, c.level.progress, 1e-9) << c.experience;
  }
}

// Positions count down from the top of a 250 high track, so 250 is empty and 0 is full. Fill and
// marker use different scales: at 150 the fill shows half of level 2 and stands at 125, while the
// marker is already at the top. Below zero the marker stays at the bottom.
TEST(RelationshipLevelTest, TheMarkerClampsAndLiftsAtTheThreshold) {
  RelationshipMeterLayout zero = relationshipMeterLayout(0, 250);
  EXPECT_DOUBLE_EQ(zero.fillTop, 250);
  EXPECT_DOUBLE_EQ(zero.markerY, 250);
  EXPECT_FALSE(zero.highlighted);
  EXPECT_FALSE(zero.purpleTrack);
  RelationshipMeterLayout high = relationshipMeterLayout(150, 250);
  EXPECT_DOUBLE_EQ(high.fillTop, 125);
  EXPECT_DOUBLE_EQ(high.markerY, 0);
  EXPECT_DOUBLE_EQ(high.lift, 5);
  EXPECT_TRUE(high.purpleTrack);
  EXPECT_DOUBLE_EQ(relationshipMeterLayout(-40, 250).markerY, 250);
  EXPECT_TRUE(relationshipMeterLayout(100, 250).highlighted);
  EXPECT_FALSE(relationshipMeterLayout(99, 250).highlighted);
}

// The whole text has to be one integer with at most one sign; the other texts here give 0. Twenty
// nines don't fit in 64 bits and give 0 instead of the nearest limit. The lowest 64-bit value has
// no positive counterpart, so code that parsed the digits first and negated them afterwards would
// lose it.
TEST(RomanceMeterChangeTest, OnlyWholeSignedIntegersCount) {
  static const struct {
    const char* text;
    std::int64_t value;
  } cases[] = {{"+5", 5},    {"-3", -3},   {"12", 12}, {"abc", 0},  {"", 0},       {"+", 0},
               {"5 ", 0},    {"+-5", 0},   {"1.5", 0}, {"0x10", 0}, {"99999999999999999999", 0},
               {"-9223372036854775808", INT64_MIN}};
  for (const auto& c : cases) EXPECT_EQ(CharacterController::parseRomanceMeterChange(c.text), c.value) << c.text;
}

TEST(HeartbeatHapticTest, BeatsAreTapPairsAndTheStopIsDueAfterThem) {
  voice::HapticPattern pattern = heartbeatPattern(3);
  std::vector<double> times;
  for (const auto& event : pattern) times.push_back(event.relativeTime);
  ASSERT_EQ(times.size(), 6u);
  // Beats start 0.8 seconds apart and the second, weaker tap of a pair follows 0.15 later, so the
  // second beat taps at 0.8 and 0.95.
  const double expected[] = {0, 0.15, 0.8, 0.95, 1.6, 1.75};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(times[i], expected[i], 1e-9);
  EXPECT_EQ(pattern[0], (voice::HapticEvent{0, 0.9f, 0.4f}));
  EXPECT_EQ(pattern[1], (voice::HapticEvent{0.15, 0.6f, 0.2f}));

  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  HapticsEngine haptics;
  std::vector<voice::HapticPattern> played;
  haptics.recorder = [&](const voice::HapticPattern& p) { played.push_back(p); };
  int done = 0;
  playHeartbeatHaptic(haptics, loop, 3, [&] { ++done; });
  // Three beats of 0.8 seconds make 2400 ms. The stop is still pending at 2399 and comes with the
  // next millisecond, well after the last tap at 1750.
  loop.advance(std::chrono::milliseconds(2399));
  EXPECT_EQ(done, 0);
  loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(done, 1);
  EXPECT_EQ(haptics.stopped, 1);
  // With no beats an empty pattern is still played and done is still called, so a caller waiting
  // for it isn't left hanging.
  playHeartbeatHaptic(haptics, loop, 0, [&] { ++done; });
  loop.runUntilIdle();
  EXPECT_EQ(done, 2);
  EXPECT_TRUE(played.back().empty());

  for (HapticsEngine broken : {HapticsEngine{.supportsHaptics = false}, HapticsEngine{.failsToStart = true}}) {
    // The loop isn't advanced here, so done has to run within the call itself, once per engine,
    // taking the count from 2 to 4.
    playHeartbeatHaptic(broken, loop, 3, [&] { ++done; });
    EXPECT_EQ(broken.started, 0);
  }
  EXPECT_EQ(done, 4);  // at once, without waiting
}

TEST(ReturnerGeneratorTest, TemplatesFillInOrderAndGreetingsFollowTheHour) {
  EXPECT_EQ(StarterController::fillTemplate("{greeting}! I was {verb} the {object} in the {env}. {fu}", "Hi",
                                            "reading", "book", "library", "What is new?"),
            "Hi! I was reading the book in the library. What is new?");
  ReturnerGeneratorConfig g;
  g.generalGreetings = {"general"};
  g.morningGreetings = {"morning"};
  g.eveningGreetings = {"evening"};
  g.midnightGreetings = {"midnight"};
  // The general greetings come first at each of these hours, and alone at 15 and 18. The midnight
  // list spans the change of day: 23, 0 and 5 share it, and by 6 the morning list has taken over.
  static const struct {
    int hour;
    std::vector<std::string> greetings;
  } cases[] = {{6, {"general", "morning"}},  {11, {"general", "morning"}}, {15, {"general"}},
               {18, {"general"}},            {20, {"general", "evening"}}, {23, {"general", "midnight"}},
               {0, {"general", "midnight"}}, {5, {"general", "midnight"}}};
  for (const auto& c : cases) EXPECT_EQ(StarterController::greetingsForHour(g, c.hour), c.greetings) << c.hour;
}

}  // namespace
}  // namespace zorb::companions
