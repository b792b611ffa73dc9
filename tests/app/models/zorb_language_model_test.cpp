/*
 * Checks the JSON form of the language model records, alone, in lists and inside a dynamic config,
 * along with the texts and the identity of a model. Decoding is strict: one malformed member fails
 * the record, and one bad record fails the whole list. Tags are the exception, neither read nor
 * written. Most cases build their input from one shared entry that is left open for extra members.
 */
#include "app/models/zorb_language_model.h"

#include <gtest/gtest.h>

#include "app/models/json_records.h"

namespace zorb::models {
namespace {

// The object is left without its closing brace, which `entryWith` adds after the extra members.
// Extra text must therefore begin with a comma, and an empty one gives a valid entry with no mode.
constexpr const char* kEntry = R"({"id":"m1","isDefault":false,"isOfficialModel":true,)"
                               R"("badgeText":"New","title":"Model One",)"
                               R"("visionModelIdentifier":"v","normalModelIdentifier":"n",)"
                               R"("maxImageUploads":3)";

std::string entryWith(const std::string& extra) { return std::string(kEntry) + extra + "}"; }

// A mode is an object with exactly one recognized key, whose payload must be an object too. Other
// keys don't count: "brontal" beside "extra" decodes, while "fast" beside "auto" fails. An absent
// or null mode is not an error and gives `unknown`.
TEST(ZorbLanguageModelTest, DecodesModeAndIgnoresTags) {
  struct Case {
    const char* name;
    std::string extra;
    std::optional<ZorbLanguageModelMode> mode;  // none: decoding fails
  } cases[] = {
      {"absent mode", "", ZorbLanguageModelMode::unknown},
      {"null mode", R"(,"modelMode":null)", ZorbLanguageModelMode::unknown},
      {"fast", R"(,"modelMode":{"fast":{}})", ZorbLanguageModelMode::fast},
      {"unknown key ignored", R"(,"modelMode":{"brontal":{},"extra":1})", ZorbLanguageModelMode::brontal},
      {"two case keys", R"(,"modelMode":{"fast":{},"auto":{}})", std::nullopt},
      {"no case key", R"(,"modelMode":{})", std::nullopt},
      {"payload not an object", R"(,"modelMode":{"fast":1})", std::nullopt},
      {"mode as text", R"(,"modelMode":"fast")", std::nullopt},
      {"tags member", R"(,"tags":["think"])", ZorbLanguageModelMode::unknown},
  };
  for (const auto& c : cases) {
    auto decoded = foundation::JsonDecoder().decode<ZorbLanguageModel>(entryWith(c.extra));
    // Stopping here on a mismatch keeps `*c.mode` below from being read when the case holds no
    // mode.
    ASSERT_EQ(decoded.ok(), c.mode.has_value()) << c.name;
    if (decoded.ok()) {
      EXPECT_EQ(decoded->modelMode, *c.mode) << c.name;
      // Holds for the "tags member" case too, whose text does carry a tag.
      EXPECT_TRUE(decoded->tags.empty());
    }
  }
  auto twoKeys = foundation::JsonDecoder().decode<ZorbLanguageModel>(
      entryWith(R"(,"modelMode":{"fast":{},"auto":{}})"));
  EXPECT_NE(twoKeys.error().message().find("Invalid number of keys found, expected one."),
            std::string::npos);
  EXPECT_EQ(foundation::codingErrorKind(twoKeys.error()), foundation::CodingErrorKind::kTypeMismatch);
}

TEST(ZorbLanguageModelTest, WritesEveryKeyWithNullsAndReadsBack) {
  ZorbLanguageModel m;
  m.id = "m";
  m.title = "T";
  m.modelMode = ZorbLanguageModelMode::fast;
  m.tags = {"think"};
  const std::string text = m.rawValue();
  // Comparing the whole text fixes the key order as well: unset optionals appear as null, and the
  // tag set above leaves no trace.
  EXPECT_EQ(text,
            R"({"id":"m","isDefault":false,"isOfficialModel":false,"badgeText":"","title":"T",)"
            R"("superTitle":null,"description":null,"visionModelIdentifier":"",)"
            R"("normalModelIdentifier":"","reasoningModelIdentifier":null,"maxImageUploads":0,)"
            R"("plumbexSupportsTrace":null,"modelMode":{"fast":{}}})");
  auto back = ZorbLanguageModel::fromRawValue(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->modelMode, ZorbLanguageModelMode::fast);
  EXPECT_TRUE(back->tags.empty());
  // The text ends in three closing braces, so cutting three characters leaves the payload, the
  // mode and the record all unclosed.
  EXPECT_FALSE(ZorbLanguageModel::fromRawValue(text.substr(0, text.size() - 3)));
  EXPECT_FALSE(ZorbLanguageModel::fromRawValue(""));
}

TEST(ZorbLanguageModelTest, ListTextForm) {
  EXPECT_EQ(listRawValueOf(std::vector<ZorbLanguageModel>{}), "[]");
  std::vector<ZorbLanguageModel> list{ZorbLanguageModel::signedInDefault(),
                                      ZorbLanguageModel::anonymousDefault()};
  // Order must survive the round trip, since the two defaults are told apart below by position:
  // the first has a super title, the second none.
  auto back = recordFromRawValue<std::vector<ZorbLanguageModel>>(listRawValueOf(list));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].superTitle, "Zorb 3");
  EXPECT_FALSE((*back)[1].superTitle);
  EXPECT_FALSE(recordFromRawValue<std::vector<ZorbLanguageModel>>("[{\"id\":1}]"));
}

TEST(ZorbLanguageModelTest, DynamicConfigFailsWholeOnOneBadEntry) {
  std::vector<std::pair<int, std::string>> lines;
  // The line arrives as a view, so it is stored as a string that outlives the call.
  ModelLogger log = [&](int level, std::string_view line) { lines.emplace_back(level, line); };
  Json good = Json::parse(entryWith(""));
  Json missing = good;
  missing.erase("maxImageUploads");

  // The same entry given twice stays two models: equal ids are not merged.
  auto ok = ZorbLanguageModels::fromDynamicConfig(Json{{"models", Json::array({good, good})}}, log);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->models.size(), 2u);

  EXPECT_FALSE(ZorbLanguageModels::fromDynamicConfig(Json{{"models", Json::array({good, missing})}}, log));
  EXPECT_TRUE(lines.empty());  // a decoding failure is silent

  // Neither value can be read as a config object: NaN has no JSON form, and the second is an array
  // at the top. Each adds one log line, which makes the two counted below.
  EXPECT_FALSE(ZorbLanguageModels::fromDynamicConfig(Json{{"models", std::nan("")}}, log));
  EXPECT_FALSE(ZorbLanguageModels::fromDynamicConfig(Json::array(), log));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, kLogError);
  EXPECT_TRUE(lines[0].second.starts_with("Invalid ZorbLanguageModels JSON object: "));
}

TEST(ZorbLanguageModelTest, ModeTexts) {
  EXPECT_EQ(modeFromText("FAST"), ZorbLanguageModelMode::fast);
  // `unknown` exists as a mode but can't be reached by its name, so the caller gets no value
  // rather than that mode.
  EXPECT_FALSE(modeFromText("unknown"));
  EXPECT_FALSE(modeFromText(""));

  // With no known mode the model's own title shows, and the subtitle is a single space, not an
  // empty string. Once a mode is set, its texts win over "Custom".
  ZorbLanguageModel unknown;
  unknown.title = "Custom";
  EXPECT_EQ(unknown.modeTitle(), "Custom");
  EXPECT_EQ(unknown.modeSubtitle(), " ");
  unknown.modelMode = ZorbLanguageModelMode::expert;
  EXPECT_EQ(unknown.modeTitle(), "Expert");
  EXPECT_EQ(unknown.modeSubtitle(), "Thinks hard");
}

// Because the title is ignored, comparing two records says nothing about their other fields; those
// have to be checked one by one.
TEST(ZorbLanguageModelTest, EqualityAndHashingUseIdAlone) {
  ZorbLanguageModel a{.id = "x", .title = "One"};
  ZorbLanguageModel b{.id = "x", .title = "Two"};
  EXPECT_EQ(a, b);
  EXPECT_EQ(hashOf(a), hashOf(b));
}

}  // namespace
}  // namespace zorb::models
