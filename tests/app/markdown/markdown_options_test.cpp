/*
 * Runs the compiled markdown expressions over short samples and compares the full match or one
 * capture group, then checks option defaults, equality and sharing, and last the text of a log
 * line. The expression tests use one set compiled on first use and read its matches through the
 * helper `all`.
 */
#include "app/markdown/markdown_options.h"

#include <gtest/gtest.h>

#include "app/markdown/markdown_log.h"

namespace zorb::markdown {
namespace {

using foundation::substring;

const RegexOptions& optionRegexes() {
  static const RegexOptions r = *RegexOptions::make();
  return r;
}

// Group 0 is the whole match and group 1 the first capture; a text without a match gives an empty
// vector.
std::vector<std::string> all(const foundation::RegularExpression& re, std::string_view text, int group = 0) {
  std::vector<std::string> out;
  for (const auto& m : re.matches(text)) out.push_back(substring(text, m.range(group)));
  return out;
}

TEST(RegexOptionsTest, CompleteTagsWrapAndTheStreamingOneOpens) {
  const std::string text =
      "a <ordaArtifact title=\"t\">one</ordaArtifact> b <ordaArtifact title=\"u\">two\nstill";
  // The second tag is never closed, so the wrapping form must skip it, and the opening form must
  // take it across the line feed to the end of the text.
  EXPECT_EQ(all(optionRegexes().artifactWrappingRegex, text),
            std::vector<std::string>{"<ordaArtifact title=\"t\">one</ordaArtifact>"});
  EXPECT_EQ(all(optionRegexes().artifactOpeningRegex, text),
            std::vector<std::string>{"<ordaArtifact title=\"u\">two\nstill"});
  // A closing tag alone matches neither form.
  EXPECT_TRUE(all(optionRegexes().artifactWrappingRegex, "x </ordaArtifact>").empty());
  EXPECT_TRUE(all(optionRegexes().artifactOpeningRegex, "x </ordaArtifact>").empty());
  // An opening tag across lines still wraps.
  EXPECT_EQ(all(optionRegexes().inlineRenderCardWrappingRegex, "<zorb:render card_id=\"1\"\n card_type=\"x\">b</zorb:render>").size(), 1u);
}

TEST(RegexOptionsTest, MathematicsExpressions) {
  static const struct {
    const char* text;
    std::vector<std::string> singleDollarContents;
  } cases[] = {
      {"It costs $5 and $10 today", {}},
      {"Let $x$ be", {"x"}},
      {"Let $x$y be", {}},
      {"$a+b$ and $c$", {"a+b", "c"}},
      {"$$x$$", {}},
  };
  for (const auto& c : cases) {
    // Group 1 leaves out the dollars. Prices yield nothing, `$x$y` fails where `$x$ be` passes,
    // and `$$x$$` is not read as single-dollar mathematics.
    EXPECT_EQ(all(optionRegexes().regexSingleDollar, c.text, 1), c.singleDollarContents) << c.text;
  }
  EXPECT_EQ(all(optionRegexes().regexDoubleDollar, "before\n$$\nE=mc^2\n$$\nafter", 1),
            std::vector<std::string>{"\nE=mc^2\n"});
  EXPECT_EQ(all(optionRegexes().soloDoubleDollarRegex, "text $$\n\n").size(), 1u);
  EXPECT_TRUE(all(optionRegexes().soloDoubleDollarRegex, "$$ x $$").empty());
  EXPECT_EQ(all(optionRegexes().envRegex, "\\begin{align}x\\end{align}").size(), 1u);
  // The names in begin and end have to agree in full: `align` is a prefix of `aligned` and still
  // does not match.
  EXPECT_TRUE(all(optionRegexes().envRegex, "\\begin{align}x\\end{aligned}").empty());
  EXPECT_TRUE(all(optionRegexes().listOfLinksRegex, "").empty());
  EXPECT_TRUE(all(optionRegexes().extractLinkRegex, "a^ anything\na").empty());
  EXPECT_EQ(all(optionRegexes().inlineCodeRegex, "a `one` and ``two`` `x\ny`"),
            (std::vector<std::string>{"`one`", "`x\ny`"}));
}

TEST(MarkdownOptionsTest, DefaultsAndEquality) {
  MarkdownOptions a;
  EXPECT_FALSE(a.baseURL);
  ASSERT_TRUE(a.regexOptions);
  EXPECT_TRUE(a.animateTextStreaming);
  EXPECT_FALSE(a.isInTable);
  EXPECT_TRUE(a.shouldRenderToolUseCards);
  EXPECT_EQ(a, MarkdownOptions::shared());
  MarkdownOptions b = a;
  b.isInTable = true;
  EXPECT_NE(a, b);
  // Two null sets compare equal and a null against a compiled set compares unequal, so equality
  // has to cope with a missing set.
  MarkdownOptions c{.regexOptions = nullptr}, d{.regexOptions = nullptr};
  EXPECT_EQ(c, d);
  EXPECT_NE(a, c);
  EXPECT_EQ(&MarkdownOptions::shared(), &MarkdownOptions::shared());
}

TEST(MarkdownOptionsTest, OptionsMadeWithDefaultsShareOneCompiledSet) {
  MarkdownOptions a, b;
  ASSERT_TRUE(a.regexOptions);
  EXPECT_EQ(a.regexOptions.get(), b.regexOptions.get()) << "making options compiles nothing";
  EXPECT_EQ(a.regexOptions, RegexOptions::shared());
  // A set compiled apart holds the same expressions: the options are equal.
  MarkdownOptions c{.regexOptions = std::make_shared<const RegexOptions>(*RegexOptions::make())};
  // The pointers differ and the options are still equal, so equality has to look at the
  // expressions and not only at the address.
  EXPECT_NE(a.regexOptions.get(), c.regexOptions.get());
  EXPECT_EQ(a, c);
}

TEST(MarkdownLogTest, LineCarriesTheLevelSymbol) {
  EXPECT_EQ(markdownLogLine("m", MarkdownLogLevel::information), "[MarkdownView ℹ️] - m");
  EXPECT_EQ(markdownLogLine("m", MarkdownLogLevel::warning), "[MarkdownView ⚠️] - m");
  EXPECT_EQ(markdownLogLine("m", MarkdownLogLevel::error), "[MarkdownView ❌] - m");
  EXPECT_EQ(markdownLogLine("m", MarkdownLogLevel::success), "[MarkdownView ✅] - m");
}

}  // namespace
}  // namespace zorb::markdown
