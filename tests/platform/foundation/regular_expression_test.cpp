#include "platform/foundation/regular_expression.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

TEST(RegularExpressionTest, RangesCountUtf16UnitsAcrossNonBmpText) {
  const auto re = RegularExpression::compile(R"(\[(\d+)\](x)?)");
  ASSERT_TRUE(re.ok());
  const std::string text = "\U0001F600 see [1] and \U0001F468\u200D\U0001F469 [23]x";
  const auto found = re->matches(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].range(), (TextRange{7, 3}));   // the emoji counts two units
  EXPECT_EQ(found[0].range(1), (TextRange{8, 1}));
  EXPECT_FALSE(found[0].range(2).found());           // optional group not taken
  EXPECT_EQ(found[1].range(), (TextRange{21, 5}));
  EXPECT_EQ(substring(text, found[1].range(1)), "23");
  EXPECT_EQ(substring(text, found[1].range()), "[23]x");
  EXPECT_EQ(substring(text, TextRange{0, 2}), "\U0001F600");
  EXPECT_EQ(substring(text, TextRange{100, 2}), "");
}

TEST(RegularExpressionTest, DotMatchesAWholeCharacterNotHalfASurrogatePair) {
  const auto re = RegularExpression::compile("^.$");
  EXPECT_TRUE(re->matchesEntirely("\U0001F600"));
  EXPECT_FALSE(re->matchesEntirely("ab"));
}

TEST(RegularExpressionTest, SearchesWithinARangeAndHonoursOptions) {
  const auto re = RegularExpression::compile("zorb", {.caseInsensitive = true});
  const std::string text = "Zorb zORB zorb";
  EXPECT_EQ(re->numberOfMatches(text), 3u);
  const auto inRange = re->matches(text, TextRange{3, 8});
  ASSERT_EQ(inRange.size(), 1u);
  EXPECT_EQ(inRange[0].range(), (TextRange{5, 4}));
  EXPECT_EQ(re->firstMatch(text, TextRange{6, 8})->range(), (TextRange{10, 4}));
  EXPECT_TRUE(re->matches(text, TextRange{50, 1}).empty());

  const auto literal = RegularExpression::compile("a.b*", {.ignoreMetacharacters = true});
  EXPECT_EQ(literal->numberOfMatches("a.b* axbb"), 1u);
  const auto lines = RegularExpression::compile("^x$", {.anchorsMatchLines = true});
  EXPECT_EQ(lines->numberOfMatches("x\ny\nx"), 2u);
}

TEST(RegularExpressionTest, ReplacesWithTemplatesOrFunctions) {
  const auto re = RegularExpression::compile(R"(\$(\w+))");
  EXPECT_EQ(*re->replacingMatches("cost $usd and $eur \U0001F600", "<$1>"), "cost <usd> and <eur> \U0001F600");
  EXPECT_EQ(*re->replacingMatches("$a", "\\$$1"), "$a");
  EXPECT_FALSE(re->replacingMatches("$a", "$9").ok());
  const std::string upper = re->replacingMatches("\U0001F600$ab$c", [](std::u16string_view text, const RegexMatch& m) {
    return std::to_string(m.range(1).location) + ":" + std::to_string(text.size());
  });
  EXPECT_EQ(upper, "\U0001F600" "3:7" "6:7");
}

TEST(RegularExpressionTest, ABadPatternIsAnError) {
  for (const char* bad : {"(", "[a-", "a{2,1}", "*"}) {
    const auto re = RegularExpression::compile(bad);
    ASSERT_FALSE(re.ok()) << bad;
    EXPECT_EQ(re.error().domain(), "regex");
  }
}

}  // namespace
}  // namespace zorb::foundation
