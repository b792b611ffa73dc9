#include "app/models/wire_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/models/follow_up_suggestion.h"
#include "app/models/survey.h"
#include "app/models/tool_overrides.h"
#include "zorb_api/chat.pb.h"
#include "zorb_api/chat_extras.pb.h"

namespace zorb::models {
namespace {

TEST(WireValueTest, CopiesNeverSeeEachOthersChanges) {
  ToolOverrides original;
  original->set_web_search(true);

  ToolOverrides copy = original;
  copy->set_web_search(false);
  EXPECT_TRUE(original->web_search());
  EXPECT_FALSE(copy->web_search());

  ToolOverrides second = original;
  original->set_video_gen(true);
  EXPECT_FALSE(second->has_video_gen());
  EXPECT_TRUE(original->video_gen());

  // A change through `*` and `message()` is private too.
  FollowUpSuggestion a;
  a->set_label("first");
  FollowUpSuggestion b = a;
  (*b).set_label("second");
  b.message().mutable_tool_overrides()->set_image_gen(true);
  EXPECT_EQ(a->label(), "first");
  EXPECT_FALSE(a->has_tool_overrides());
  EXPECT_EQ(b->label(), "second");
  EXPECT_TRUE(b->tool_overrides().image_gen());
}

TEST(WireValueTest, DefaultValueReadsDefaultsAndEqualsAnEmptyMessage) {
  const Survey empty;
  EXPECT_EQ(empty->survey_title(), "");
  EXPECT_EQ(empty->elements_size(), 0);
  EXPECT_EQ(empty, Survey(zorb_api::Survey()));
  EXPECT_EQ(hashOf(empty), hashOf(Survey(zorb_api::Survey())));

  Survey moved;
  moved->set_survey_title("How did we do?");
  Survey target = std::move(moved);
  EXPECT_EQ(target->survey_title(), "How did we do?");
}

template <class V>
struct EqualityCase {
  const char* name;
  V a;
  V b;
  bool equal;
};

template <class V>
void expectEquality(const std::vector<EqualityCase<V>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    if (c.equal) {
      EXPECT_EQ(hashOf(c.a), hashOf(c.b));
    }
  }
}

TEST(WireValueTest, EqualityAndHashFollowTheSchemaRules) {
  const auto overrides = [](const std::function<void(zorb_api::ToolOverrides&)>& edit) {
    zorb_api::ToolOverrides m;
    edit(m);
    return ToolOverrides(m);
  };
  const auto suggestion = [](std::string label) {
    zorb_api::FollowUpSuggestion m;
    m.set_label(std::move(label));
    return FollowUpSuggestion(m);
  };
  expectEquality<ToolOverrides>({
      {"unset differs from false", overrides([](auto&) {}), overrides([](auto& m) { m.set_web_search(false); }),
       false},
      {"set alike is equal", overrides([](auto& m) { m.set_web_search(false); }),
       overrides([](auto& m) { m.set_web_search(false); }), true},
      {"unknown fields count", overrides([](auto&) {}),
       overrides([](auto& m) { ASSERT_TRUE(m.ParseFromString(std::string("\x98\x06\x01", 3))); }), false},
  });
  expectEquality<FollowUpSuggestion>({
      {"canonically equivalent text is equal", suggestion("caf\u00e9"), suggestion("cafe\u0301"), true},
      {"different text differs", suggestion("tea"), suggestion("coffee"), false},
  });
}

TEST(WireValueTest, CopiesChangedOnOtherThreadsStayApart) {
  FollowUpSuggestion shared;
  shared->set_label("base");
  std::vector<FollowUpSuggestion> copies(4, shared);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < copies.size(); ++t) {
    threads.emplace_back([&copies, t] {
      for (int n = 0; n < 200; ++n) {
        FollowUpSuggestion local = copies[t];
        local->set_label("thread " + std::to_string(t));
        copies[t] = local;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(shared->label(), "base");
  for (std::size_t t = 0; t < copies.size(); ++t) EXPECT_EQ(copies[t]->label(), "thread " + std::to_string(t));
}

TEST(WireValueTest, OverrideHelpersSetOnlyTheirSwitches) {
  static const struct {
    ToolOverrides made;
    ToolOverrides expected;
  } cases[] = {
      {imageGenerationOverrides(true), [] { ToolOverrides o; o->set_image_gen(true); return o; }()},
      {imageGenerationOverrides(false), [] { ToolOverrides o; o->set_image_gen(false); return o; }()},
      {searchOverrides(true), [] { ToolOverrides o; o->set_web_search(true); o->set_vane_search(true); return o; }()},
      {searchOverrides(false),
       [] { ToolOverrides o; o->set_web_search(false); o->set_vane_search(false); return o; }()},
      {withImageGeneration(searchOverrides(true), false),
       [] { ToolOverrides o; o->set_web_search(true); o->set_vane_search(true); o->set_image_gen(false); return o; }()},
  };
  for (const auto& c : cases) {
    // Equality counts presence, so a switch set to its default still differs
    // from an unset one.
    EXPECT_EQ(c.made, c.expected);
  }
}

TEST(WireValueTest, AGenerationSwitchIsOnOnlyWhenSetToOn) {
  ToolOverrides o;
  EXPECT_FALSE(isImageGenerationOn(o) || isVideoGenerationOn(o) || isAudioGenerationOn(o));
  o->set_image_gen(false);
  o->set_video_gen(true);
  EXPECT_FALSE(isImageGenerationOn(o));
  EXPECT_TRUE(isVideoGenerationOn(o));
  EXPECT_FALSE(isAudioGenerationOn(o));
}

TEST(WireValueTest, SwitchedToolNamesListEverySetSwitchOnOrOffInWireOrder) {
  ToolOverrides o;
  EXPECT_TRUE(switchedToolNames(o).empty());
  o->set_vane_post_analyze(true);
  o->set_web_search(false);  // switched off still counts as switched
  o->set_image_gen(true);
  o->set_video_gen(true);  // never listed
  EXPECT_EQ(switchedToolNames(o), (std::vector<std::string>{"image_gen", "web_search", "vane_post_analyze"}));
}

TEST(WireValueTest, FollowUpTypeIsEmptyWithoutProperties) {
  FollowUpSuggestion plain;
  plain->set_label("Tell me more");
  EXPECT_EQ(followUpLabel(plain), "Tell me more");
  EXPECT_EQ(followUpType(plain), "");
  FollowUpSuggestion typed = plain;
  typed->mutable_properties()->set_follow_up_type("THINK_HARDER");
  EXPECT_EQ(followUpType(typed), "THINK_HARDER");
}

TEST(WireValueTest, SurveyQuestionsReadBackAsBuiltAndAnEmptyElementIsAStepWithNoQuestion) {
  using Kind = SurveyQuestionKind;
  const std::vector<SurveyQuestion> questions = {
      {.kind = Kind::likert, .id = "q", .choices = {{"1", "Poor"}, {"2", "Good"}}},
      {.kind = Kind::thumbs, .id = "t", .choices = {{"up", "thumbs_up"}}},
      {.kind = Kind::textBox, .id = "plain"},
      {.kind = Kind::textBox, .id = "blank", .placeholder = ""},  // present though empty
      {.kind = Kind::none},
  };
  const Survey survey = makeSurvey("How was it?", "reply_quality", questions);
  EXPECT_EQ(surveyTitle(survey), "How was it?");
  EXPECT_EQ(surveyReportingName(survey), "reply_quality");
  EXPECT_EQ(surveyQuestions(survey), questions);
  EXPECT_EQ(survey->elements_size(), 5);
  EXPECT_EQ(survey->elements(4).element_case(), zorb_api::SurveyElement::ELEMENT_NOT_SET);
  EXPECT_FALSE(survey->elements(2).text_box().has_placeholder());
  EXPECT_TRUE(survey->elements(3).text_box().has_placeholder());
}

}  // namespace
}  // namespace zorb::models
