// The post text: sentences and characters cut by the remote limits (in
// user-perceived characters), the ellipsis only when something was cut, the
// placeholders of the template and the empty-prompt sentence.
#include "app/imagegen/share/share_text_template.h"

#include <gtest/gtest.h>

#include "platform/featureflags/parameter_stores.h"

namespace zorb::imagegen {
namespace {

// The default "{}" sets no parameter, so the tests that pass nothing see the built-in template and
// limits.
featureflags::ParameterStore store(std::string_view valuesJson = "{}") {
  return featureflags::testing::parameterStore("lumora", valuesJson);
}

TEST(ShareTextTemplateTest, DefaultTemplateHoldsTheShortenedPrompt) {
  // The outer spaces go first. "Fast" has no terminator and is dropped, which counts as a cut, so
  // the ellipsis follows the exclamation mark directly.
  EXPECT_EQ(shareText("  A red fox. It runs!  Fast  ", store()),
            "Zorb Lumora prompt:\n\nA red fox. It runs!...");
}

TEST(ShareTextTemplateTest, PromptIsCutBySentencesAndCharacters) {
  const std::string long300(300, 'a');
  // The sentence limit picks the text, the character limit cuts it, and the result is trimmed
  // before the ellipsis. "One two. Three four." cut at 9 is "One two. " with a space at the end,
  // which trims to "One two." plus three dots. That is why some results end in four dots. A text
  // without any terminator is kept as one piece, and a limit of 0 leaves just the ellipsis.
  static const struct {
    const char* name;
    std::string prompt;
    long long maxChars;
    long long maxSentences;
    std::string expected;
  } cases[] = {
      {"no terminator, short: whole", "a quiet lake at dawn", 250, 5, "a quiet lake at dawn"},
      {"no terminator, long: cut and ellipsis", long300, 250, 5, std::string(250, 'a') + "..."},
      {"exactly five sentences: whole", "A. B. C. D. E.", 250, 5, "A. B. C. D. E."},
      {"seven sentences: first five", "A. B. C. D. E. F. G.", 250, 5, "A. B. C. D. E...."},
      {"text after the last terminator dropped", "Hello world. Bye", 250, 5, "Hello world...."},
      {"terminators in a row are sentences", "Wow!!! Yes", 250, 2, "Wow!!..."},
      {"cut inside a sentence is trimmed", "One two. Three four.", 9, 5, "One two...."},
      {"sentence limit 0", "A. B.", 250, 0, "..."},
      {"character limit 0", "A. B.", 0, 5, "..."},
      {"emoji of several scalars is one character", "👍🏽👍🏽👍🏽", 2, 5, "👍🏽👍🏽..."},
      {"combining marks stay with their letter", "e\u0301e\u0301e\u0301", 2, 5, "e\u0301e\u0301..."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortenedSharePrompt(c.prompt, c.maxChars, c.maxSentences), c.expected) << c.name;
  }
}

TEST(ShareTextTemplateTest, ParametersComeFromTheStore) {
  auto s = store(R"({"ios_image_tab_video_share_template": "<PROMPT><NEWLINE>via Zorb <PROMPT>",
                    "ios_image_tab_video_share_template_prompt_max_chars": 3,
                    "ios_image_tab_video_share_template_prompt_max_sentences": 1})");
  // The first sentence is "Hello.", cut to "Hel" by the limit of 3. Both prompt placeholders
  // receive this same shortened text, ellipsis included.
  EXPECT_EQ(shareText("Hello. World.", s), "Hel...\nvia Zorb Hel...");
  // A literal placeholder in the prompt is not replaced again.
  auto wide = store(R"({"ios_image_tab_video_share_template": "[<PROMPT>]"})");
  // Replacing the placeholders one after another over the whole text would break this, as the
  // prompt's own "<NEWLINE>" would become a line break.
  EXPECT_EQ(shareText("say <NEWLINE> here", wide), "[say <NEWLINE> here]");
  // A template without the prompt placeholder carries no prompt text.
  auto bare = store(R"({"ios_image_tab_video_share_template": "Look<NEWLINE>here"})");
  EXPECT_EQ(shareText("anything.", bare), "Look\nhere");
}

TEST(ShareTextTemplateTest, EmptyPromptGivesTheFixedSentenceUntouched) {
  // A prompt of nothing but whitespace counts as empty, because it is trimmed before the check.
  EXPECT_EQ(shareText(" \n\t ", store()), "Made with @zorb Lumora");
  auto s = store(R"({"ios_image_tab_video_share_template_when_prompt_empty": "By <PROMPT><NEWLINE>"})");
  // This sentence bypasses the template step, so placeholders in it come out literally.
  EXPECT_EQ(shareText("", s), "By <PROMPT><NEWLINE>");
}

}  // namespace
}  // namespace zorb::imagegen
