/*
 * Checks tool switches, which can be unset, on or off, and follow-up suggestions that may carry a
 * set of them. Values are built field by field and compared through equality, hashes and listed
 * names. The difference between unset and off, or between absent and empty, runs through the
 * cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/models/follow_up_suggestion.h"
#include "app/models/tool_overrides.h"

namespace zorb::models {
namespace {

// The expected values leave other switches unset, so a helper that touched one more would fail.
// searchOverrides sets two switches together, and withImageGeneration changes imageGen while it
// keeps the search switches it was given.
TEST(ToolOverridesTest, HelpersSetOnlyTheirSwitches) {
  static const struct {
    ToolOverrides made;
    ToolOverrides expected;
  } cases[] = {
      {imageGenerationOverrides(true), {.imageGen = true}},
      {imageGenerationOverrides(false), {.imageGen = false}},
      {videoGenerationOverrides(true), {.videoGen = true}},
      {audioGenerationOverrides(false), {.audioGen = false}},
      {searchOverrides(true), {.webSearch = true, .vaneSearch = true}},
      {searchOverrides(false), {.webSearch = false, .vaneSearch = false}},
      {withImageGeneration(searchOverrides(true), false), {.imageGen = false, .webSearch = true, .vaneSearch = true}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.made, c.expected);
}

TEST(ToolOverridesTest, EqualityAndHashCountWhetherASwitchIsSet) {
  const ToolOverrides unset, off{.webSearch = false}, on{.webSearch = true};
  EXPECT_NE(unset, off);
  EXPECT_NE(off, on);
  // Neither value turns the tool on, yet they are different values, so the hash has to take in
  // whether a switch is set as well as its state.
  EXPECT_NE(hashOf(unset), hashOf(off));
  // The same value in another switch is another value.
  EXPECT_NE(hashOf(ToolOverrides{.imageGen = true}), hashOf(ToolOverrides{.webSearch = true}));
  EXPECT_EQ(hashOf(ToolOverrides{.webSearch = false}), hashOf(off));
}

TEST(ToolOverridesTest, AGenerationSwitchIsOnOnlyWhenSetToOn) {
  ToolOverrides o;
  EXPECT_FALSE(isImageGenerationOn(o) || isVideoGenerationOn(o) || isAudioGenerationOn(o));
  o.imageGen = false;
  o.videoGen = true;
  EXPECT_FALSE(isImageGenerationOn(o));
  EXPECT_TRUE(isVideoGenerationOn(o));
  EXPECT_FALSE(isAudioGenerationOn(o));
}

TEST(ToolOverridesTest, SwitchedToolNamesListEverySetSwitchOnOrOffInWireOrder) {
  ToolOverrides o;
  EXPECT_TRUE(switchedToolNames(o).empty());
  o.vanePostAnalyze = true;
  o.webSearch = false;  // switched off still counts as switched
  o.imageGen = true;
  o.videoGen = true;  // never listed
  o.vaneMediaSearch = false;
  o.trendsSearch = true;
  // The order does not depend on the order of assignment: vane_post_analyze is set first and
  // listed last.
  EXPECT_EQ(switchedToolNames(o), (std::vector<std::string>{"image_gen", "web_search", "trends_search",
                                                            "vane_media_search", "vane_post_analyze"}));
}

TEST(FollowUpSuggestionTest, EqualityAndHashCompareTextAsTextAndCountEveryField) {
  // This label holds é as one code point, while the first case spells it as "e" with a combining
  // accent. The bytes differ but the texts are canonically equivalent, so hashing raw bytes would
  // give equal suggestions different hashes.
  const FollowUpSuggestion plain{.label = "caf\u00e9"};
  static const struct {
    const char* name;
    FollowUpSuggestion other;
    bool equal;
  } cases[] = {
      {"canonically equivalent label", {.label = "cafe\u0301"}, true},
      {"other label", {.label = "tea"}, false},
      {"properties present though empty", {.properties = FollowUpSuggestionProperties{}, .label = "caf\u00e9"}, false},
      {"tool switches present though unset", {.label = "caf\u00e9", .toolOverrides = ToolOverrides{}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plain == c.other, c.equal);
    // Hashes are compared only for equal pairs, as unequal values may share a hash.
    if (c.equal) {
      EXPECT_EQ(hashOf(plain), hashOf(c.other));
    }
  }
  const FollowUpSuggestion typed{.properties = FollowUpSuggestionProperties{.followUpType = "THINK_HARDER"},
                                 .label = "Think harder"};
  EXPECT_EQ(followUpType(typed), "THINK_HARDER");
  // Without properties the type reads as an empty text, so callers need not test for their
  // presence.
  EXPECT_EQ(followUpType(plain), "");
}

}  // namespace
}  // namespace zorb::models
