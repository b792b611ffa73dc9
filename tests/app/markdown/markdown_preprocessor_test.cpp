#include "app/markdown/markdown_preprocessor.h"

#include <gtest/gtest.h>

#include "platform/foundation/unicode_text.h"
#include "tests/app/markdown/corpus_fixture.h"

namespace zorb::markdown {
namespace {

using Piece = MarkdownPreprocessor::Piece;

const RegexOptions& regex() {
  static const RegexOptions r = *RegexOptions::make();
  return r;
}

std::string pre(std::string_view text, const FeatureGate& gate = {}) {
  return MarkdownPreprocessor::preprocess(text, regex(), gate);
}

TEST(MarkdownPreprocessorTest, RewritesTable) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"Plain *text* with a [link](https://a.b).", "Plain *text* with a [link](https://a.b)."},
      {"", ""},
      {"Let $x$ be", "Let `\\(x\\)` be"},
      {"It costs $5 and $10.", "It costs $5 and $10."},
      {"Already \\(y\\) here", "Already `\\(y\\)` here"},
      // A backslash before a delimiter's backslash leaves the delimiter one.
      {"Path \\\\(y\\) and \\x\\[z\\] end\\",
       "Path \\`\\(y\\)` and \\x\n```\n\\[\nz\n\\]ZORB_BLOCK_LATEX\n```\n end\\"},
      {"see [x3] here", "see [x3](https://citation.zorb.invalid/) here"},
      {"code `[x3]` stays", "code `[x3]` stays"},
      {"```\n[x3] $x$\n```\nafter [x3]", "```\n[x3] $x$\n```\nafter [x3](https://citation.zorb.invalid/)"},
      {"a<br>-b `c<br>-d`", "ab `c<br>-d`"},
      {"A\n$$\nE=mc^2\n$$\nB", "A\n\n```\n\\[\nE=mc^2\n\\]ZORB_BLOCK_LATEX\n```\n\nB"},
      {"A $$\nx^2", "A \n```\n\\[\nx^2\n\\]ZORB_BLOCK_LATEX_TEMP\n```\n"},
      {"\\begin{equation}\\begin{align}x",
       "\n```\n\\[\n\\begin{equation}\\begin{align}x\\end{align}\\end{equation}\n\\]ZORB_BLOCK_LATEX_TEMP\n```\n"},
      {"\\begin{equation}x\\end{align}", "\\begin{equation}x\\end{align}"},
      // Text the steps look at but leave as it is comes out as it went in.
      {"a \\n b $ c [xyz] d<br> \\begin e", "a \\n b $ c [xyz] d<br> \\begin e"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80 $x$ \xE2\x80\xA8", "caf\xC3\xA9 \xF0\x9F\x98\x80 `\\(x\\)` \xE2\x80\xA8"},
      // Long ASCII runs (read eight bytes at a time) broken by characters of
      // two, three and four bytes at every place in a word.
      {"0123456\xC3\xA9" "9abcdefghijklm\xE2\x80\x94nopqrstuvwxyz012\xF0\x9F\x98\x80" "3456789 $x$ ABCDEFGHIJK",
       "0123456\xC3\xA9" "9abcdefghijklm\xE2\x80\x94nopqrstuvwxyz012\xF0\x9F\x98\x80" "3456789 `\\(x\\)` ABCDEFGHIJK"},
      // An ill-formed sequence becomes U+FFFD, whether a step runs or not.
      {"caf\xC3", "caf\xEF\xBF\xBD"},
      {"a \xED\xA0\x80 b \xC0\xAF", "a \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD b \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xFF $x$", "\xEF\xBF\xBD `\\(x\\)`"},
  };
  for (const auto& c : cases) EXPECT_EQ(pre(c.in), c.out) << c.in;
}

TEST(MarkdownPreprocessorTest, FencesCompleteTagsWithTheirLineIndent) {
  EXPECT_EQ(pre("a <zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent> b"),
            "a \n```\n\n<zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent>\n\n```\n b");
  EXPECT_EQ(pre("<zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent>"),
            "```\n\n<zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent>\n\n```");
  EXPECT_EQ(pre("- item\n  <zorb:richcontent id=\"1\" type=\"t\">x</zorb:richcontent>\n"),
            "- item\n  \n  ```\n\n<zorb:richcontent id=\"1\" type=\"t\">x</zorb:richcontent>\n\n  ```\n");
}

TEST(MarkdownPreprocessorTest, MasksFencesInsideArtifactsAndTheStreamingTag) {
  const std::string complete = "<ordaArtifact title=\"t\">\n```py\nx\n```\n</ordaArtifact>";
  EXPECT_EQ(pre(complete),
            "```\n\n<ordaArtifact title=\"t\">\n<|CODE_FENCE_MACRO|>py\nx\n<|CODE_FENCE_MACRO|>\n</ordaArtifact>\n\n```");
  std::string streaming = pre(complete + "\n<ordaArtifact title=\"u\">\nbody");
  EXPECT_TRUE(streaming.ends_with("<ordaArtifact title=\"u\">\nbody\n\n<|CODE_FENCE_MACRO|>")) << streaming;
  // Only the first kind in list order with a streaming tag is handled.
  std::string both = pre("<image_generation_card id=\"1\" query=\"q\" size=\"s\" position=\"p\">\n<ordaArtifact title=\"u\">");
  EXPECT_TRUE(both.starts_with("<image_generation_card id=\"1\" query=\"q\" size=\"s\" position=\"p\">\n```\n\n<ordaArtifact"))
      << both;
}

TEST(MarkdownPreprocessorTest, RenderCitationsBecomeEscapedLinks) {
  const std::string tag =
      "<zorb:render card_id=\"c1\" card_type=\"citation_card\" type=\"render_inline_citation\">"
      "<argument name=\"citation_id\">7</argument></zorb:render>";
  EXPECT_EQ(pre("Fact" + tag + "."),
            "Fact [[7]](zorb://citation?card_id=c1&card_type=citation_card&type=render_inline_citation&citation_id=7).");
  // Without a usable argument the tag goes, and so does every other render
  // tag of the text.
  EXPECT_EQ(pre("A<zorb:render card_id=\"c\" card_type=\"k\" type=\"render_inline_citation\"></zorb:render>B"
                "<zorb:render card_id=\"d\" card_type=\"k\">x</zorb:render>C"),
            "ABC");
  // Model text cannot close the destination or add query items.
  std::string evil = pre(
      "<zorb:render card_id=\"a)[x](javascript:1)&b=1\" card_type=\"k\" type=\"render_inline_citation\">"
      "<argument name=\"citation_id\">]](http://evil)</argument></zorb:render>");
  EXPECT_EQ(evil,
            " [[&#93;&#93;(http://evil)]](zorb://citation?card_id=a%29%5Bx%5D%28javascript%3A1%29%26b%3D1"
            "&card_type=k&type=render_inline_citation&citation_id=%5D%5D%28http%3A%2F%2Fevil%29)");
}

TEST(MarkdownPreprocessorTest, ChartFencesCompleteOnlyBehindTheGate) {
  const std::string text = "```chartjs\n{}\n```\n\n```chartjs\n{\"a\":";
  FeatureGate on = [](std::string_view name) { return name == "ios_display_chartjs_charts"; };
  EXPECT_EQ(pre(text, on), "```chartjs-complete\n{}\n```\n\n```chartjs\n{\"a\":");
  EXPECT_EQ(pre(text), text);
}

TEST(MarkdownPreprocessorTest, ADisplayFormulaIsClosedAsStreamingOnlyAtTheEndOfTheText) {
  // An escaped bracket in prose opens no formula that swallows what follows
  // it: only the last outside-code range can still be streaming.
  const std::string prose = "Use \\[ to open a display.\n\n- one\n- two\n\n# Heading\n\n`code` and more";
  EXPECT_EQ(pre(prose), prose);
  // (The block takes the indent of its line as the range sees it: the range
  // starts with the space after the code span.)
  EXPECT_EQ(pre("Before `code` then \\[ x^2"),
            "Before `code` then \n ```\n \\[\n x^2\n \\]ZORB_BLOCK_LATEX_TEMP\n ```\n");
}

// Only delimiters that pair up become code: an escaped parenthesis or
// bracket of prose stays an escape, which the parser shows as the character
// itself, and writes no backtick that a later one would close (taking the
// text between them for code).
TEST(MarkdownPreprocessorTest, DelimitersWithoutAPairStayEscapes) {
  static const struct {
    const char* in;
    const char* out;
  } cases[] = {
      // A changelog's commit line: the link on the hash stays a link.
      {"* \\[[`3729e33`](https://a.example/c)] - doc: add (V) [#5](https://a.example/5)\n",
       "* \\[[`3729e33`](https://a.example/c)] - doc: add (V) [#5](https://a.example/5)\n"},
      {"\\(a\\) and \\( b", "`\\(a\\)` and \\( b"},
      {"a \\) b \\(c\\)", "a \\) b `\\(c\\)`"},
      // An opening delimiter followed by another of its kind has no pair.
      {"\\( a \\(b\\) c", "\\( a `\\(b\\)` c"},
      {"x \\[ y \\[z\\] w", "x \\[ y \n```\n\\[\nz\n\\]ZORB_BLOCK_LATEX\n```\n w"},
      // Kinds pair on their own.
      {"\\( a \\] b \\)", "`\\( a \\] b \\)`"},
      // After a display delimiter without a pair, the last "\\[" of the
      // text is an escape too, not a formula still being written.
      {"a \\] b \\[ c", "a \\] b \\[ c"},
      {"a \\[ b\n\n\\[ c", "a \\[ b\n\n\\[ c"},
      {"a \\[b\\] and \\[ c",
       "a \n```\n\\[\nb\n\\]ZORB_BLOCK_LATEX\n```\n and \n ```\n \\[\n c\n \\]ZORB_BLOCK_LATEX_TEMP\n ```\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(pre(c.in), c.out) << c.in;
}

Piece piece(std::string_view text, const MarkdownPreprocessor::Carry& before = {}, bool continues = true,
            const FeatureGate& gate = {}) {
  return MarkdownPreprocessor::preprocessPiece(text, regex(), gate, before, continues);
}

TEST(MarkdownPreprocessorTest, APieceSettlesOnlyWhenItLeavesNothingOpen) {
  const FeatureGate charts = [](std::string_view name) { return name == "ios_display_chartjs_charts"; };
  static const struct {
    const char* text;
    bool settles;
  } cases[] = {
      {"Plain *text* and `code`.\n\n", true},
      {"One line feed.\n", true},
      {"No line feed yet.", false},
      // A lone backtick leaves a code span open that text to come may
      // close: the piece settles unless a step would rewrite the text after
      // it (then code or not, as what comes decides).
      {"A lone ` backtick.\n\n", true},
      {"An escaped \\` backtick.\n\n", true},
      {"A lone ` backtick before $x$.\n\n", false},
      {"A lone ` backtick before \\(x\\).\n\n", false},
      {"A lone ` backtick before [x3].\n\n", false},
      {"A lone ` backtick before \\begin{align}x\\end{align}.\n\n", false},
      {"A lone ` backtick before <br>- a dash.\n\n", false},
      {"$x$ before a lone ` backtick.\n\n", true},
      {"```\ncode\n\n", false},
      {"```\ncode\n```\n\n", true},
      {"$$\nx^2\n$$\n\n", true},
      {"Inline $$x$$ in prose.\n\n", false},
      {"An escaped \\[ bracket.\n\n", false},
      {"Escaped \\[ brackets \\[ and \\] \\(.\n\n", false},
      {"Escaped \\[ brackets \\[ and\n\n", false},
      {"Escaped \\[ brackets \\[ and `code`.\n\n", true},
      {"A stray \\] bracket.\n\n", true},
      {"\\[ a^2 \\]\n\n", true},
      {"\\begin{align}x\n\n", false},
      {"\\begin{align}x\\end{align}\n\n", true},
      {"A stray \\end{align} in prose.\n\n", false},
      {"Run ```sh\nls``` inline.\n\n", true},
      {"Run ```sh inline.\n\n", false},
      {"<ordaArtifact title=\"t\">still streaming\n\n", false},
      {"<zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent>\n\n", true},
      {"<zorb:richcontent id=\"1\" type=\"t\"></zorb:richcontent> <zorb:richcontent id=\"2\"\n\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(piece(c.text).settles, c.settles) << c.text;
  EXPECT_FALSE(piece("Plain text.\n\n", {}, false).settles) << "only a piece with more to come settles";
  // Only the default inline-code expression is scanned from inside a span
  // that a piece before left open.
  RegexOptions code = regex();
  code.inlineCodeRegex = foundation::RegularExpression::compile("`[^`\n]+`").value();
  EXPECT_FALSE(MarkdownPreprocessor::preprocessPiece("A lone ` backtick.\n\n", code, {}, {}, true).settles);
  // Behind its gate, a chart fence's expression runs to the next three
  // backticks anywhere.
  EXPECT_TRUE(piece("Run ```a```chartjs\n{} inline.\n\n").settles);
  EXPECT_FALSE(piece("Run ```a```chartjs\n{} inline.\n\n", {}, true, charts).settles);
  // A link preview goes after its paragraph, at the next blank line: while
  // that step runs, only a blank line ends a piece.
  RegexOptions links = regex();
  links.extractLinkRegex = foundation::RegularExpression::compile(R"(https://\S+)").value();
  const FeatureGate previews = [](std::string_view name) { return name == "ios_parse_list_of_links"; };
  EXPECT_FALSE(MarkdownPreprocessor::preprocessPiece("See https://a.example `x`.\n", links, previews, {}, true).settles);
  EXPECT_TRUE(MarkdownPreprocessor::preprocessPiece("See https://a.example `x`.\n\n", links, previews, {}, true).settles);
}

TEST(MarkdownPreprocessorTest, SettledPiecesRewriteAsTheWholeText) {
  const FeatureGate allOn = [](std::string_view) { return true; };
  std::size_t settled = 0;
  for (const char* file : {"guide_reply.md", "math_reply.md", "sources_reply.md", "scripts_reply.md", "citations.md",
                           "code.md", "mathematics.md", "nested_lists.md", "tables.md"}) {
    const std::string text = testing::readCorpus(file);
    for (std::size_t cut = 2; cut + 1 < text.size(); ++cut) {
      const char next = text[cut];
      // After a blank line, or after one line feed before a bullet item.
      const bool item = (next == '-' || next == '*' || next == '+') && text[cut + 1] == ' ';
      if (text[cut - 1] != '\n' || (text[cut - 2] != '\n' && !item) || next == ' ' || next == '\n' || next == '$' ||
          next == '<' || next == '`') {
        continue;
      }
      const Piece head = piece(std::string_view(text).substr(0, cut), {}, true, allOn);
      if (!head.settles) continue;
      ++settled;
      // Whatever follows: every later end of the text.
      for (std::size_t end = cut + 1; end <= text.size(); end = end + 97 > text.size() && end < text.size() ? text.size() : end + 97) {
        const std::string_view tail = std::string_view(text).substr(cut, end - cut);
        EXPECT_EQ(head.text + piece(tail, head.carry, false, allOn).text,
                  pre(std::string_view(text).substr(0, end), allOn))
            << file << " cut at " << cut << ", ending at " << end;
      }
    }
  }
  EXPECT_GT(settled, 40u);
}

// A text rewritten piece after piece, each settling as soon as it can (as a
// streamed reply's head grows), the last piece ending anywhere: the pieces
// joined are the whole text rewritten. The mathematics writes a lone
// backtick before an escaped bracket, which the steps after it carry over
// from piece to piece.
TEST(MarkdownPreprocessorTest, PiecesSettledOneAfterAnotherRewriteAsTheWholeText) {
  const FeatureGate allOn = [](std::string_view) { return true; };
  const std::string changelog =
      "### Commits\n\n* \\[[`9419e1f`](https://a.example/1)] - src: one (a)\n"
      "* \\[[`03ee4d8`](https://a.example/2)] - fs: two <br>- dash (b)\n"
      "* \\[[`e2558f0`](https://a.example/3)] - net: three `x <br>-` (c)\n"
      "* \\[[`4af5746`](https://a.example/4)] - win: \\begin{align}a\\end{align} (d)\n\n"
      "After `code <br>- kept` and <br>- dropped.\n\n* \\[ open\n* `one\n* two`\n\nEnd \\[[`x`]] <br>- here.\n";
  const struct {
    const char* name;
    std::string text;
    std::size_t settles;  // cuts that settle on the way, at least
  } cases[] = {
      {"escaped brackets before code", changelog, 7},
      {"a stray bracket before formulas", "Note \\] here.\n\nThen \\[ x^2 \\] and\n\nEnd \\[ y^2\n\n\\[ z", 2},
      {"stray backticks before formulas and code",
       "Press \\` to quote.\n\nPlain prose.\n\nThen $x$ and `code` here.\n\n* a ` lone\n* b $y$ `c`\n* d\n\n"
       "End ` x \\[ y \\] and\n\n[x2] cites \\begin{align}a\\end{align}.\n\nLast ` one.\n\nDone.\n", 4},
      {"guide reply", testing::readCorpus("guide_reply.md"), 10},
      {"nested lists", testing::readCorpus("nested_lists.md"), 5},
  };
  for (const auto& c : cases) {
    const std::string& text = c.text;
    std::string settledText;
    MarkdownPreprocessor::Carry carry;
    std::size_t from = 0, settled = 0;
    for (std::size_t cut = 2; cut + 1 < text.size(); ++cut) {
      const char next = text[cut];
      const bool item = (next == '-' || next == '*' || next == '+') && text[cut + 1] == ' ';
      if (text[cut - 1] != '\n' || (text[cut - 2] != '\n' && !item) || next == ' ' || next == '\n' || next == '$' ||
          next == '<') {
        continue;
      }
      const Piece head = piece(std::string_view(text).substr(from, cut - from), carry, true, allOn);
      if (!head.settles) continue;
      ++settled;
      settledText += head.text;
      carry = head.carry;
      from = cut;
      for (std::size_t end = cut + 1; end <= text.size(); end += end + 13 > text.size() && end < text.size() ? text.size() - end : 13) {
        const std::string_view tail = std::string_view(text).substr(cut, end - cut);
        ASSERT_EQ(settledText + piece(tail, carry, false, allOn).text, pre(std::string_view(text).substr(0, end), allOn))
            << c.name << ": settled up to " << cut << ", ending at " << end;
      }
    }
    EXPECT_GE(settled, c.settles) << c.name;
  }
}

TEST(MarkdownPreprocessorTest, PiecesCarryHowTheTagsOfAKindWereRead) {
  const std::string citation =
      "<zorb:render card_id=\"c\" card_type=\"k\" type=\"render_inline_citation\">"
      "<argument name=\"citation_id\">7</argument></zorb:render>";
  const std::string card = "<zorb:render card_id=\"d\" card_type=\"k\">x</zorb:render>";
  const Piece cited = piece("Fact" + citation + ".\n\n");
  ASSERT_TRUE(cited.settles);
  // After a citation every render tag is read as one: a card goes.
  EXPECT_EQ(piece("More" + card + ".", cited.carry, false).text, "More.");
  const Piece fenced = piece("A card:\n\n" + card + "\n\n");
  ASSERT_TRUE(fenced.settles);
  EXPECT_TRUE(piece("Plain.", fenced.carry, false).consistent);
  EXPECT_FALSE(piece("Now" + citation + ".", fenced.carry, false).consistent)
      << "the whole text would read the earlier card as a citation too";
}

TEST(MarkdownPreprocessorTest, OutsideCodeRangesSkipSpansAndFences) {
  auto ranges = [](std::u16string_view t) { return MarkdownPreprocessor::outsideCodeRanges(t, regex()); };
  EXPECT_TRUE(ranges(u"").empty());
  EXPECT_EQ(ranges(u"abc"), (std::vector<foundation::TextRange>{{0, 3}}));
  EXPECT_EQ(ranges(u"a `b` c"), (std::vector<foundation::TextRange>{{0, 2}, {5, 2}}));
  // An indented fence ends at the first line indented less than it.
  EXPECT_EQ(ranges(u"x\n  ```\n  code\nout"), (std::vector<foundation::TextRange>{{0, 2}, {14, 4}}));
  // A fence still open runs to the end.
  EXPECT_EQ(ranges(u"x\n```\ncode"), (std::vector<foundation::TextRange>{{0, 2}}));
}

// Code spans of the default expression are found by a scan: it must find
// what the expression finds.
TEST(MarkdownPreprocessorTest, CodeSpansAreFoundAsTheExpressionFindsThem) {
  RegexOptions byExpression = regex();
  // The same expression written otherwise, so that it runs as written.
  byExpression.inlineCodeRegex =
      *foundation::RegularExpression::compile("(?:" + std::string(RegexOptions::kInlineCodePattern) + ")");
  const char16_t alphabet[] = {u'`', u'`', u'a', u'\n', u' ', u'$'};
  unsigned seed = 11;
  for (int n = 0; n < 3000; ++n) {
    std::u16string text;
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = (seed >> 16) % 24;
    for (std::size_t i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text.push_back(alphabet[(seed >> 16) % std::size(alphabet)]);
    }
    ASSERT_EQ(MarkdownPreprocessor::outsideCodeRanges(text, regex()),
              MarkdownPreprocessor::outsideCodeRanges(text, byExpression))
        << foundation::utf16ToUtf8(text);
  }
}

}  // namespace
}  // namespace zorb::markdown
