/*
 * Feeds hand-built messages to the functions behind the thinking cell and compares the plain
 * values they return, so no view or loop is involved. Text first loses its markup; the result then
 * decides whether there is a thinking slot, and may give way to the research lines. The summary
 * limits and the progress multiplier are passed in as numbers here, and the last test covers how
 * they are read from a parameter store.
 */
#include "app/conversation/cells/zorb_thinking_host.h"

#include <gtest/gtest.h>

#include "platform/featureflags/parameter_stores.h"

namespace zorb::conversation {
namespace {

// Puts every line into one section of one step, so the order given here is the order a trace must
// return.
models::PlumbexItem researchItem(std::vector<std::string> lines) {
  models::PlumbexItem item;
  item.id = "p1";
  models::PlumbexItem::Step step;
  models::PlumbexItem::Step::Section section;
  section.summaryLines = std::move(lines);
  step.sections.push_back(section);
  item.steps.push_back(step);
  return item;
}

TEST(ThinkingHostTest, ThinkingTextDropsMarkupLinesAndKeepsIndentedText) {
  models::Message m;
  // Five lines go in. The two that start with a tag, indented or not, and the empty one go; the
  // indented thought keeps its two leading spaces.
  m.thinkingMessage = "First idea\n   <orda:tool_usage_card>x</orda:tool_usage_card>\n\n  indented thought\n<tag>";
  EXPECT_EQ(thinkingText(m), "First idea\n  indented thought");
  m.thinkingMessage = " <a>\n<b>";
  EXPECT_EQ(thinkingText(m), "");
  EXPECT_FALSE(hasThinking(m, thinkingText(m))) << "markup only, no research, not Brontal: no thinking slot";
  m.isFunctionCallModel = true;
  EXPECT_TRUE(hasThinking(m, ""));
}

TEST(ThinkingHostTest, ReasoningModeTable) {
  // Each row removes what decided an earlier one: unified beats function call, which beats
  // research. The third row shows that a preset without research counts for nothing.
  const struct {
    bool unified, functionCall, research;
    std::optional<std::string> preset;
    ReasoningMode mode;
  } cases[] = {
      {true, true, true, "deeper", ReasoningMode::unified},
      {false, true, true, "deeper", ReasoningMode::functionCall},
      {false, false, false, "deeper", ReasoningMode::thinking},
      {false, false, true, "deeper", ReasoningMode::plumbexer},
      {false, false, true, std::nullopt, ReasoningMode::plumbex},
  };
  for (const auto& c : cases) {
    models::Message m;
    m.isReasoningUnified = c.unified;
    m.isFunctionCallModel = c.functionCall;
    if (c.research) m.plumbexItems.push_back(researchItem({"a"}));
    m.plumbexPreset = c.preset;
    EXPECT_EQ(reasoningMode(m), c.mode);
  }
}

TEST(ThinkingHostTest, TraceFallsBackToResearchLinesWithoutMarkup) {
  models::Message m;
  m.plumbexItems.push_back(researchItem({"Searching the web", "  <orda:card>", "Reading two pages"}));
  EXPECT_EQ(thinkingTrace(m, "own thoughts"), "own thoughts");
  // Own text of only blanks counts as none, so the research lines step in, less the indented card
  // line.
  EXPECT_EQ(thinkingTrace(m, "  \n "), "Searching the web\nReading two pages");
  m.isReasoningUnified = true;
  // A unified message takes the research lines even though it has thoughts of its own.
  EXPECT_EQ(thinkingTrace(m, "own thoughts"), "Searching the web\nReading two pages");
  EXPECT_EQ(thinkingTrace(models::Message{}, ""), "") << "no lines give an empty trace";
}

TEST(ThinkingHostTest, RawSummaryKeepsTheFirstSentencesOfTheFirstCharacters) {
  EXPECT_EQ(rawThinkingSummary("  The sky is blue.  It is also vast!", 400, 7), "The sky is blue. It is also vast.");
  // The cut comes before the closing full stop, so 500 letters give 400 and a stop, 401 characters
  // in all.
  EXPECT_EQ(rawThinkingSummary(std::string(500, 'a'), 400, 7), std::string(400, 'a') + ".");
  EXPECT_EQ(rawThinkingSummary("One. Two. Three? Four!", 400, 2), "One. Two.");
  EXPECT_EQ(rawThinkingSummary("One. Two. Three", 6, 7), "One. T.") << "cut at the character limit first";
  EXPECT_EQ(rawThinkingSummary("...", 400, 7), "");
}

TEST(ThinkingHostTest, BrontalAgentsTakeTheProgressAtTheirPlaceTimesTheMultiplier) {
  models::Message m;
  m.isBrontal = true;
  // The index fields, 7 and 0, are out of step with the places on purpose: place 0 gives 0.5 * 2 =
  // 1.0, place 1 gives 0.25 * 2 = 0.5, and the two places without an entry stay at 0.
  m.brontalProgress = {{.index = 7, .percentage = 0.5}, {.index = 0, .percentage = 0.25}};
  const auto state = brontalAgents(m, 2);
  ASSERT_EQ(state.agents.size(), 4u);
  const double expected[] = {1.0, 0.5, 0, 0};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(state.agents[i].id, std::to_string(i));
    EXPECT_DOUBLE_EQ(state.agents[i].progress, expected[i]);
    EXPECT_FALSE(state.agents[i].name);
  }
  EXPECT_FALSE(state.estimatedCompletionDate);
  m.isBrontal = false;
  EXPECT_TRUE(brontalAgents(m, 2).agents.empty());
}

TEST(ThinkingHostTest, ParametersComeFromTheStoreWithDefaults) {
  const ThinkingParameters defaults = ThinkingParameters::from(featureflags::ParameterStore{});
  EXPECT_EQ(defaults.rawCotMaxChars, 400);
  EXPECT_EQ(defaults.rawCotMaxSentences, 7);
  EXPECT_EQ(defaults.brontalProgressMultiplier, 1.0);
  const ThinkingParameters set = ThinkingParameters::from(featureflags::testing::parameterStore(
      "zoooorb", R"({"ios_raw_cot_max_chars": 10, "ios_raw_cot_max_sentences": 1,)"
                 R"( "zoooorb_vornet_progress_multiplier": 1.5})"));
  EXPECT_EQ(set.rawCotMaxChars, 10);
  EXPECT_EQ(set.rawCotMaxSentences, 1);
  EXPECT_EQ(set.brontalProgressMultiplier, 1.5);
}

}  // namespace
}  // namespace zorb::conversation
