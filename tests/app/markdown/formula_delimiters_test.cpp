#include "app/markdown/formula_delimiters.h"

#include <gtest/gtest.h>

#include "app/markdown/markdown_options.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::markdown {
namespace {

using foundation::RegexMatch;
using foundation::RegularExpression;

std::vector<std::vector<foundation::TextRange>> ranges(const std::vector<RegexMatch>& matches) {
  std::vector<std::vector<foundation::TextRange>> out;
  for (const RegexMatch& m : matches) out.push_back(m.ranges);
  return out;
}

// Random texts of `pieces`: the scan must find the expression's matches,
// groups included.
template <class Scan>
void expectAsTheExpression(const RegularExpression& expression, Scan scan,
                           const std::vector<std::u16string_view>& pieces, std::size_t maxPieces, unsigned seed) {
  int withMatches = 0;
  for (int n = 0; n < 20000; ++n) {
    std::u16string text;
    seed = seed * 1103515245u + 12345u;
    const std::size_t count = (seed >> 16) % (maxPieces + 1);
    for (std::size_t i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.append(pieces[(seed >> 16) % pieces.size()]);
    }
    const auto expected = ranges(expression.matches(text));
    ASSERT_EQ(ranges(scan(text)), expected) << foundation::utf16ToUtf8(text);
    if (!expected.empty()) ++withMatches;
  }
  EXPECT_GT(withMatches, 1000) << "the texts must hold matches to compare";
}

TEST(FormulaDelimitersTest, DoubleDollarBlocksAreTheExpressionsMatches) {
  const auto expression = RegularExpression::compile(RegexOptions::kDoubleDollarPattern, {.dotMatchesLineSeparators = true});
  ASSERT_TRUE(expression.ok());
  // Dollar signs, white space of every kind ICU knows (line feeds, carriage
  // returns, a vertical tab, a no-break space, a line separator) and text.
  expectAsTheExpression(*expression, FormulaDelimiters::doubleDollarBlocks,
                        {u"$$", u"$$", u"$", u"$$$", u" ", u"\n", u"\n", u"\r\n", u"\r", u"\t", u"\v", u"\u00a0", u"\u2028",
                         u"x", u"ab"},
                        12, 5);
}

TEST(FormulaDelimitersTest, DelimitedDisplayFormulasAreTheExpressionsMatches) {
  const auto expression = RegularExpression::compile(FormulaDelimiters::kDelimitedDisplayPattern,
                                                     {.dotMatchesLineSeparators = true, .anchorsMatchLines = true});
  ASSERT_TRUE(expression.ok());
  expectAsTheExpression(*expression, FormulaDelimiters::delimitedDisplayFormulas,
                        {u"`\\[", u"\\]`", u"`", u"\\", u"[", u"]", u"a", u"\n"}, 10, 9);
}

TEST(FormulaDelimitersTest, SingleDollarFormulasAreTheExpressionsMatches) {
  const auto expression = RegularExpression::compile(RegexOptions::kSingleDollarPattern, {});
  ASSERT_TRUE(expression.ok());
  // Dollar signs, backslashes, digits (an Arabic-Indic one and one beyond
  // the basic plane too), white space ICU knows and ones it does not, word
  // characters of every kind \w takes (letters, a combining mark, a
  // connector, a joiner, a letter beyond the basic plane) and others.
  expectAsTheExpression(*expression, [](std::u16string_view text) { return FormulaDelimiters::singleDollarFormulas(text); },
                        {u"$", u"$", u"$", u"$$", u"\\", u"1", u"2.5", u"\u0661", u"\U0001D7CE", u" ", u"\n", u"\t", u"\r",
                         u"\v", u"\u00a0", u"\u2028", u"\u200b", u"x", u"ab", u"\u00e9", u"\u0301", u"_", u"\u203f",
                         u"\u200d", u"\U0001D400", u".", u"-", u"\U0001F600", u"$x", u"y$", u"$ab$"},
                        10, 21);
}

// A formula is found within a region as the expression finds it there: an
// opening dollar sign sees a dollar sign before the region, a closing one
// does not see a word character after it.
TEST(FormulaDelimitersTest, SingleDollarFormulasKeepToTheirRegion) {
  const auto expression = RegularExpression::compile(RegexOptions::kSingleDollarPattern, {});
  ASSERT_TRUE(expression.ok());
  const std::u16string text = u"a$$x$ $y$b $z$ $w$";
  for (std::size_t from = 0; from <= text.size(); ++from) {
    for (std::size_t to = from; to <= text.size(); ++to) {
      const foundation::TextRange region{from, to - from};
      EXPECT_EQ(ranges(FormulaDelimiters::singleDollarFormulas(text, region)), ranges(expression->matches(text, region)))
          << from << " to " << to;
    }
  }
}

TEST(FormulaDelimitersTest, ABlockIsTheTextBetweenItsDollarLines) {
  const auto blocks = FormulaDelimiters::doubleDollarBlocks(u"Intro\n\n$$\nx^2\n$$\n\nAfter");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].range(), (foundation::TextRange{6, 11})) << "from the blank line's start to the closing line's end";
  EXPECT_EQ(blocks[0].range(1), (foundation::TextRange{9, 5}));  // "\nx^2\n"
}

}  // namespace
}  // namespace zorb::markdown
