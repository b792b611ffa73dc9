/*
 * Checks how the text of a reply block is recognised as a chart or an artifact, before any view is
 * involved. Both parsers return an optional, where empty means the block belongs to someone else.
 * Artifact parsing has a further level: a block can be taken and still hold no artifact. The
 * tables pair an input with the outcome, and the last test repeats the artifact path with text
 * outside ASCII.
 */
#include "app/conversation/artifacts/reply_blocks.h"

#include <gtest/gtest.h>

namespace zorb::conversation::artifacts {
namespace {

// Stand for all features on and all features off, whatever name is asked for.
const markdown::FeatureGate kOn = [](std::string_view) { return true; };
const markdown::FeatureGate kOff = [](std::string_view) { return false; };

// The language must match exactly: "ChartJS" is declined for its capitals, and "chartjs" is
// declined when the gate is off. The "-complete" ending only sets the flag in the result.
TEST(ReplyBlocksTest, ChartFencesFollowTheGateAndTheInfoString) {
  struct Case {
    std::optional<std::string> language;
    bool gateOn;
    std::optional<ChartBlock> expected;
  } cases[] = {
      {"chartjs", true, ChartBlock{false, "{\"a\":1}"}},
      {"chartjs-complete", true, ChartBlock{true, "{\"a\":1}"}},
      {"chartjs", false, std::nullopt},
      {"ChartJS", true, std::nullopt},
      {std::nullopt, true, std::nullopt},
      {"python", true, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same padded body is used for each case, so a match also proves that the white space
    // around the JSON is trimmed while the JSON itself is kept.
    EXPECT_EQ(chartBlockOf(c.language, "\n  {\"a\":1} \n", c.gateOn ? kOn : kOff), c.expected)
        << c.language.value_or("(none)");
  }
}

// A complete open tag with its attributes in the order the parser accepts. One case below moves
// title to the front and gets no artifact.
constexpr const char* kOpen = R"(<ordaArtifact artifact_id="a1" artifact_version_id="v1" title="Notes" contentType="text/markdown">)";

// There are three outcomes: declined, taken without an artifact, and taken with one. A missing
// closing tag means the artifact is still generating, and blank lines around the body are dropped,
// so "\n# Hi\n" becomes "# Hi".
TEST(ReplyBlocksTest, ArtifactTagsBecomeArtifactsOrEmptyBlocks) {
  struct Case {
    std::string text;
    bool declined;
    bool empty;
    std::string content;
    bool generating;
  } cases[] = {
      {std::string(kOpen) + "\n# Hi\n</ordaArtifact>", false, false, "# Hi", false},
      {std::string(kOpen) + "\n# Hi\nmore", false, false, "# Hi\nmore", true},
      // Streaming, as the transcript gets it: the fence closing the block
      // written around the tag is masked too, and is not in the body.
      {std::string(kOpen) + "\n# Hi\nmore\n\n<|CODE_FENCE_MACRO|>", false, false, "# Hi\nmore", true},
      {std::string(kOpen) + "</ordaArtifact>", false, false, "", false},
      {std::string(kOpen) + "\n  \n<|CODE_FENCE_MACRO|>python\nx = 1\n<|CODE_FENCE_MACRO|>\n \n</ordaArtifact>", false,
       false, "```python\nx = 1\n```", false},
      {R"(<ordaArtifact artifact_id="a1" artifact_vers)", false, true, "", true},
      {R"(<ordaArtifact title="T" artifact_id="a1" artifact_version_id="v" contentType="text/plain">x)", false, true, "",
       true},
      {R"(<ordaArtifact artifact_id="a1" artifact_version_id="v" title="" contentType="text/plain">x)", false, true, "",
       true},
      {"<ordaArtifact artifact_id=\"a1\" artifact_version_id=\"v\" title=\"A\nB\" contentType=\"text/plain\">x", false,
       true, "", true},
      {"<orda:tool_usage_card><orda:tool_name>x</orda:tool_name></orda:tool_usage_card>", true, false, "", false},
      {"print(1)", true, false, "", false},
  };
  for (const Case& c : cases) {
    auto block = parseArtifactBlock(c.text);
    if (c.declined) {
      EXPECT_FALSE(block) << c.text;
      continue;
    }
    ASSERT_TRUE(block) << c.text;
    if (c.empty) {
      // The block itself is engaged, so an unfinished or invalid tag is claimed here and is not
      // passed on as ordinary code.
      EXPECT_FALSE(block->artifact) << c.text;
      continue;
    }
    ASSERT_TRUE(block->artifact) << c.text;
    EXPECT_EQ(block->artifact->content, c.content) << c.text;
    EXPECT_EQ(block->artifact->isGenerating, c.generating) << c.text;
    EXPECT_EQ(block->artifact->id, "a1");
    EXPECT_EQ(block->artifact->title, "Notes");
    EXPECT_EQ(block->artifact->kind, "text/markdown");
  }
}

TEST(ReplyBlocksTest, TitlesOutsideAsciiAreCutByCharacters) {
  // In UTF-8 "é" takes two bytes, and the emoji is several code points held together by a joiner.
  // An offset counted in characters but used in bytes, or the reverse, would cut the title or the
  // body in the wrong place.
  const std::string open =
      R"(<ordaArtifact artifact_id="é1" artifact_version_id="v" title="Grüße 👩‍💻" contentType="text/plain">)";
  auto block = parseArtifactBlock(open + "body ✓\n</ordaArtifact>");
  ASSERT_TRUE(block && block->artifact);
  EXPECT_EQ(block->artifact->title, "Grüße 👩‍💻");
  EXPECT_EQ(block->artifact->content, "body ✓");
}

}  // namespace
}  // namespace zorb::conversation::artifacts
