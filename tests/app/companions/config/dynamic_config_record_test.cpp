/*
 * Reads raw JSON values into typed records and checks what is yielded and what is reported.
 * Reading has two stages: a value that is not an object, or that JSON text cannot carry, is
 * refused first with one logged line and nothing printed. A value that gets past this is decoded,
 * and a failure there gives one printed and one logged line with the same description. The chosen
 * messages set the wording, for a single record or for a whole remote configuration.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/companions/config/avatar_config.h"
#include "app/companions/config/avatar_config_extras.h"
#include "app/companions/config/dynamic_config_record.h"

namespace zorb::companions {
namespace {

using nlohmann::json;

// The sinks hold a pointer to this object, so it has to stay in place and outlive the read they
// are passed to. Text is copied because the lines are examined after the call.
struct Captured {
  std::vector<std::pair<std::string, foundation::LogLevel>> logged;
  std::vector<std::string> printed;
  DiagnosticSinks sinks() {
    return {[this](std::string_view m, foundation::LogLevel l) { logged.emplace_back(std::string(m), l); },
            [this](std::string_view line) { printed.emplace_back(line); }};
  }
};

// The smallest prompt these tests decode. The refusal cases further down alter copies of it, so
// the one altered key is what causes the refusal.
const json kMinimalPrompt = {{"version", 1}, {"id", "p"}, {"avatarId", "mirel"}};

TEST(DynamicConfigRecordTest, ARecordThatDecodesIsYieldedSilently) {
  Captured c;
  auto prompt = readDynamicConfigRecord<AvatarPrompt>(kMinimalPrompt, DynamicConfigMessages::forRecord("AvatarPrompt"),
                                                      c.sinks());
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->avatarId, "mirel");
  EXPECT_FALSE(prompt->systemPrompt || prompt->customSystemPrompts || prompt->followupSuggestions);
  EXPECT_TRUE(c.logged.empty());
  EXPECT_TRUE(c.printed.empty());
}

TEST(DynamicConfigRecordTest, DecodingFailuresArePrintedAndLoggedWithTheirPath) {
  // The type selects the record to decode and wholeConfig the wording. An absent key is reported
  // by its name, such as music, and a bad list element by its index, such as hairColors[0]. In the
  // generator case the lists are empty but present, and only the absent followUps is reported.
  static const struct {
    const char* type;
    bool wholeConfig;
    json value;
    const char* path;  // found in the description
  } cases[] = {
      {"AvatarPrompt", false,
       {{"version", 1}, {"id", "p"}, {"avatarId", "m"},
        {"customSystemPrompts", {{{"version", 1}, {"id", "c"}, {"name", "n"}, {"systemPrompt", "s"},
                                  {"shouldReplaceSystemPrompt", true}}}}},
       "customSystemPrompts[0]"},
      {"AvatarPrompt", false, json::object(), "version"},
      {"ReturnerGeneratorConfig", false,
       {{"templates", json::array()}, {"environments", json::array()}, {"generalGreetings", json::array()},
        {"morningGreetings", json::array()}, {"eveningGreetings", json::array()},
        {"midnightGreetings", json::array()}, {"inst_prompt", ""}},
       "followUps"},
      {"AvatarConfig", true, {{"version", 1}, {"characters", json::array()}}, "music"},
      {"AvatarConfigExtras", true, {{"appearance", {{"mirel", {{"hairColors", {"black"}}}}}}}, "hairColors[0]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    Captured captured;
    const auto messages = c.wholeConfig ? DynamicConfigMessages::forRemoteConfiguration(c.type)
                                        : DynamicConfigMessages::forRecord(c.type);
    bool yielded = false;
    // A std::string, so that the comparisons below look at the text and not at pointer values. The
    // record type is a template argument and cannot come from the table at run time; a type new to
    // the table needs its own branch here, or nothing is read and the count of printed lines
    // fails.
    const std::string type = c.type;
    if (type == "AvatarPrompt") yielded = readDynamicConfigRecord<AvatarPrompt>(c.value, messages, captured.sinks()).has_value();
    if (type == "ReturnerGeneratorConfig") {
      yielded = readDynamicConfigRecord<ReturnerGeneratorConfig>(c.value, messages, captured.sinks()).has_value();
    }
    if (type == "AvatarConfig") yielded = readDynamicConfigRecord<AvatarConfig>(c.value, messages, captured.sinks()).has_value();
    if (type == "AvatarConfigExtras") {
      yielded = readDynamicConfigRecord<AvatarConfigExtras>(c.value, messages, captured.sinks()).has_value();
    }
    EXPECT_FALSE(yielded);
    // Fatal, because the lines are indexed directly below.
    ASSERT_EQ(captured.printed.size(), 1u);
    ASSERT_EQ(captured.logged.size(), 1u);
    // The prefixes are compared exactly, spacing included. Only the whole-config form puts the
    // type name in brackets in front.
    const std::string printedPrefix =
        c.wholeConfig ? "[" + type + "]  ❌ error decoding dynamic config: " : "❌ error decoding dynamic config: ";
    const std::string loggedPrefix =
        c.wholeConfig ? "[" + type + "] Could not decode dynamic config: " : "Could not decode dynamic config: ";
    ASSERT_EQ(captured.printed[0].rfind(printedPrefix, 0), 0u) << captured.printed[0];
    ASSERT_EQ(captured.logged[0].first.rfind(loggedPrefix, 0), 0u) << captured.logged[0].first;
    // Cutting each prefix off its line leaves the bare description, which has to be identical in
    // both.
    EXPECT_EQ(captured.printed[0].substr(printedPrefix.size()), captured.logged[0].first.substr(loggedPrefix.size()))
        << "both lines carry the same description";
    EXPECT_NE(captured.logged[0].first.find(c.path), std::string::npos) << captured.logged[0].first;
    EXPECT_EQ(captured.logged[0].second, foundation::LogLevel::error);
  }
}

TEST(DynamicConfigRecordTest, ValuesJsonCannotCarryAreRefusedBeforeDecoding) {
  // Builds 200 arrays inside an outer one. The cursor steps into the array just added, and it
  // stays valid because each array receives one element and is not touched again once the cursor
  // has moved on.
  json deep = json::array();
  json* cursor = &deep;
  for (int i = 0; i < 200; ++i) {
    cursor->push_back(json::array());
    cursor = &cursor->back();
  }
  json withNaN = kMinimalPrompt;
  // JSON has no notation for NaN or infinity, and the library writes both as null. That is why the
  // logged text is expected to show null where the number was.
  withNaN["version"] = std::numeric_limits<double>::quiet_NaN();
  json withInfinity = kMinimalPrompt;
  withInfinity["scenes"] = json::array({std::numeric_limits<double>::infinity()});
  json badText = kMinimalPrompt;
  // Neither of the first two bytes can occur in UTF-8, and the library's default dump throws on
  // them. The logged line still has to come out and keep the readable rest of the text.
  badText["systemPrompt"] = std::string("\xff\xfe broken");
  json nested = kMinimalPrompt;
  // The nesting sits under a key of its own and the ordinary fields stay valid, so depth alone
  // causes the refusal.
  nested["unknown"] = deep;
  static const struct {
    const char* name;
    json value;
    const char* printed;  // part of the logged line
  } cases[] = {
      {"not an object", json::array({1, 2}), "[1,2]"},
      {"null", nullptr, "null"},
      {"a NaN", withNaN, "\"version\":null"},
      {"an infinity", withInfinity, "\"scenes\":[null]"},
      {"text that is not UTF-8", badText, "broken"},
      {"nesting too deep", nested, "nested deeper than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Captured captured;
    auto prompt =
        readDynamicConfigRecord<AvatarPrompt>(c.value, DynamicConfigMessages::forRecord("AvatarPrompt"), captured.sinks());
    EXPECT_FALSE(prompt);
    // Silence on the print side is what separates a refusal from a decoding failure, which reports
    // to both sinks.
    EXPECT_TRUE(captured.printed.empty());
    ASSERT_EQ(captured.logged.size(), 1u);
    EXPECT_EQ(captured.logged[0].first.rfind("Invalid AvatarPrompt JSON object: ", 0), 0u) << captured.logged[0].first;
    EXPECT_NE(captured.logged[0].first.find(c.printed), std::string::npos) << captured.logged[0].first;
    EXPECT_EQ(captured.logged[0].second, foundation::LogLevel::error);
  }
  Captured captured;
  // With the whole-config wording the type moves into the brackets and drops out of the sentence,
  // and the value follows as compact JSON.
  EXPECT_FALSE(readDynamicConfigRecord<AvatarConfig>(json::array(), DynamicConfigMessages::forRemoteConfiguration("AvatarConfig"),
                                                     captured.sinks()));
  EXPECT_EQ(captured.logged.at(0).first, "[AvatarConfig] Invalid JSON object: []");
}

TEST(DynamicConfigRecordTest, LongListsAndRepeatedIdsDecodeWhole) {
  json config = {{"version", 1}, {"music", json::array()}, {"characters", json::array()}};
  // Odd positions get id a and even ones b, so each id occurs 10000 times. The first a is at
  // position 1, which is why the lookup below returns the name 1.
  for (int i = 0; i < 20000; ++i) {
    config["characters"].push_back({{"version", 1}, {"id", i % 2 ? "a" : "b"}, {"name", std::to_string(i)},
                                    {"imageName", "x"}, {"voiceId", "v"}, {"characterSceneId", i},
                                    {"sharingText", "s"}});
  }
  // Read without sinks, which are optional for the caller.
  auto read = readDynamicConfigRecord<AvatarConfig>(config, DynamicConfigMessages::forRemoteConfiguration("AvatarConfig"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->characters.size(), 20000u);
  EXPECT_EQ(read->character("a")->name, "1");
  // The scene id must be a whole number. Spoiling the last of 20000 elements shows that decoding
  // reaches the end, yields no partial list and still names the exact index and field.
  config["characters"][19999]["characterSceneId"] = 1.5;
  Captured captured;
  EXPECT_FALSE(readDynamicConfigRecord<AvatarConfig>(config, DynamicConfigMessages::forRemoteConfiguration("AvatarConfig"),
                                                     captured.sinks()))
      << "one bad element at the end fails the whole list";
  EXPECT_NE(captured.logged.at(0).first.find("characters[19999].characterSceneId"), std::string::npos);
}

}  // namespace
}  // namespace zorb::companions
