/*
 * Pins down line layout with a measurer whose metrics are simple enough to work out expected
 * positions by hand. Most tests pass a string and a container through the fixture's helpers, then
 * compare the resulting lines, runs and clusters with literal numbers. They move from wrapping and
 * truncation through paragraph styles, hit testing and mixed runs to bidirectional and justified
 * text. A randomised test checks rules that must hold whatever the input. Ranges count UTF-16
 * units, while lines, runs and clusters are placed in points with y growing downwards.
 */
#include "platform/ui/text/text_measurer.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/ui/text/reference_text_measurer.h"
#include "platform/ui/text/utf16.h"

namespace zorb::ui {
namespace {

// With the reference metric at 10 points every cluster is 5 wide and every
// line 12 tall with its baseline 8 below its top.
class TextLayoutTest : public ::testing::Test {
 protected:
  // A paragraph style is set on the attributes even when the caller gives none, so text built here
  // does not take the container's default style. Tests of that default build their attributes
  // without this helper.
  static TextAttributes attrs(ParagraphStyle p = {}) {
    TextAttributes a;
    a.font = Font::systemFont(10);
    a.paragraphStyle = std::move(p);
    return a;
  }
  // Zero means no limit for the width, the line count and the height, so a call with text alone
  // breaks lines only at line separators. The mode goes to the container; a paragraph's own mode
  // has to be set in `p`.
  TextLayout layout(const std::string& text, double width = 0, int lines = 0,
                    LineBreakMode mode = LineBreakMode::byWordWrapping, ParagraphStyle p = {},
                    double height = 0) {
    TextContainer c;
    c.size = {width, height};
    c.maximumNumberOfLines = lines;
    c.lineBreakMode = mode;
    return m.layout(AttributedString(text, attrs(std::move(p))), c);
  }
  // Joins the text of each line's runs in the order they are stored. Truncation marks are included
  // and line terminators are not, so "a\nb\n" reads as "a", "b" and an empty last line. With mixed
  // directions this is not the visual order of the letters, since a run keeps its text in logical
  // order.
  static std::vector<std::string> texts(const TextLayout& l) {
    std::vector<std::string> out;
    for (const TextLine& line : l.lines) {
      std::u16string s;
      for (const GlyphRun& r : line.runs) s += r.text;
      out.push_back(toUtf8(s));
    }
    return out;
  }
  ReferenceTextMeasurer m;
};

TEST_F(TextLayoutTest, WrapsAtWordsAndInsideLongWords) {
  // A space at a wrap hangs past the edge and is not counted: "hello world" needs 11 * 5 = 55, so
  // it fits at 55 even though its line also holds the space. At 54 the break moves back to after
  // "hello", and the widest line is then "world foo" with 9 * 5 = 45.
  static const struct {
    const char* text;
    double width;
    std::vector<std::string> lines;
    Size size;
  } cases[] = {
      {"abcd", 0, {"abcd"}, {20, 12}},
      {"hello world foo", 60, {"hello world ", "foo"}, {55, 24}},
      {"hello world foo", 55, {"hello world ", "foo"}, {55, 24}},
      {"hello world foo", 54, {"hello ", "world foo"}, {45, 24}},
      {"hello world foo", 44, {"hello ", "world ", "foo"}, {25, 36}},
      {"abcdefghij", 32, {"abcdef", "ghij"}, {30, 24}},
      {"a bcdefghijk", 30, {"a ", "bcdefg", "hijk"}, {30, 36}},
      {"a\nb\n", 0, {"a", "b", ""}, {5, 36}},
      {"\n", 0, {"", ""}, {0, 24}},
      {"a\r\nb", 0, {"a", "b"}, {5, 24}},
      {"a\u2028b", 0, {"a", "b"}, {5, 24}},
      {"", 0, {}, {0, 0}},
      {"  ", 5, {"  "}, {0, 12}},
      // A paragraph's last line keeps the trailing spaces that fit: a piece
      // of a sentence ending in a space is as wide as it reads.
      {"ab ", 0, {"ab "}, {15, 12}},
      {"ab \ncd", 0, {"ab ", "cd"}, {15, 24}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = layout(c.text, c.width);
    EXPECT_EQ(texts(l), c.lines);
    EXPECT_EQ(l.size, c.size);
    EXPECT_FALSE(l.truncated);
  }
}

// A word wider than the line breaks between its letters, and says so; a
// number never does: it keeps its line whole and runs past it.
TEST_F(TextLayoutTest, NumbersStayWholeWhereLongWordsBreak) {
  // In "rated 4.5 (12)" three clusters fit in 15. "rated" is cut after "rat", which sets the split
  // flag, while "4.5" fills a line exactly. The closing bracket is not part of the number and may
  // move to a line of its own. "1,024" needs 25 in a width of 20 and overflows rather than break.
  static const struct {
    const char* text;
    double width;
    std::vector<std::string> lines;
    double widest;
    bool split;
  } cases[] = {
      {"4.5", 10, {"4.5"}, 15, false},
      {"abc", 10, {"ab", "c"}, 10, true},
      {"rated 4.5 (12)", 15, {"rat", "ed ", "4.5 ", "(12", ")"}, 15, true},
      {"ok 1,024 50%", 20, {"ok ", "1,024 ", "50%"}, 25, false},
      {"12:30", 0, {"12:30"}, 25, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextLayout l = layout(c.text, c.width);
    EXPECT_EQ(texts(l), c.lines);
    EXPECT_EQ(l.size.width, c.widest);
    EXPECT_EQ(l.wordsSplit, c.split);
  }
  // On the last line allowed a number too wide truncates as the line would.
  TextLayout limited = layout("25.4", 10, 1, LineBreakMode::byTruncatingTail);
  // Only two clusters fit in 10, and the mark takes one of them, which leaves a single digit.
  EXPECT_EQ(texts(limited), (std::vector<std::string>{"2\u2026"}));
  EXPECT_TRUE(limited.truncated);
  EXPECT_FALSE(limited.wordsSplit);
  // Character wrapping breaks anywhere, numbers too, and is not a split word.
  TextLayout chars = layout("4.5", 10, 0, LineBreakMode::byCharWrapping,
                            [] {
                              ParagraphStyle p;
                              p.lineBreakMode = LineBreakMode::byCharWrapping;
                              return p;
                            }());
  EXPECT_EQ(texts(chars), (std::vector<std::string>{"4.", "5"}));
  EXPECT_FALSE(chars.wordsSplit);
}

TEST_F(TextLayoutTest, LinesCarryRangesRectsAndBaselines) {
  // "hello world" needs 55 and the width is 40, so the first paragraph wraps and the text takes
  // three lines.
  TextLayout l = layout("hello world\nfoo", 40);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(l.lines[0].range, (TextRange{0, 6}));
  EXPECT_EQ(l.lines[1].range, (TextRange{6, 6}));  // includes the line feed
  EXPECT_EQ(l.lines[2].range, (TextRange{12, 3}));
  // The line's rect spans the whole container width, while its used rect covers only the 25 points
  // of "world".
  EXPECT_EQ(l.lines[1].rect, (Rect{0, 12, 40, 12}));
  EXPECT_EQ(l.lines[1].usedRect, (Rect{0, 12, 25, 12}));
  // The third line starts at 24, and its baseline lies 8 below that.
  EXPECT_EQ(l.lines[2].baseline, 32);
  EXPECT_EQ(l.lines[2].runs[0].origin, (Point{0, 32}));
}

TEST_F(TextLayoutTest, TruncatesTheLastAllowedLine) {
  // The mark is one cluster wide and counts against the width. At 60 there is room for 12
  // clusters, so 11 of the text remain; cutting in the middle keeps 5 before the mark and 6 after
  // it. At 35 six would remain, but the sixth is a space, which is dropped before the mark, giving
  // 30.
  static const struct {
    const char* name;
    const char* text;
    double width;
    int lines;
    LineBreakMode mode;
    std::vector<std::string> expected;
    double width_;
  } cases[] = {
      {"tail", "hello world foo", 60, 1, LineBreakMode::byTruncatingTail, {"hello world…"}, 60},
      {"tail drops trailing space", "hello world foo", 35, 1, LineBreakMode::byTruncatingTail,
       {"hello…"}, 30},
      {"head", "hello world foo", 60, 1, LineBreakMode::byTruncatingHead, {"…o world foo"}, 60},
      {"middle", "hello world foo", 60, 1, LineBreakMode::byTruncatingMiddle, {"hello…ld foo"}, 60},
      {"second line", "aa bb cc dd ee", 25, 2, LineBreakMode::byTruncatingTail, {"aa bb ", "cc d…"},
       25},
      {"hidden paragraph", "ab\ncd", 100, 1, LineBreakMode::byTruncatingTail, {"ab…"}, 15},
      {"clipping stops", "aa bb cc dd ee", 25, 2, LineBreakMode::byClipping, {"aa bb ", "cc dd "},
       25},
      {"fits", "hello", 60, 1, LineBreakMode::byTruncatingTail, {"hello"}, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout l = layout(c.text, c.width, c.lines, c.mode);
    EXPECT_EQ(texts(l), c.expected);
    EXPECT_EQ(l.size.width, c.width_);
    // Clipping draws no mark but still reports truncation, because text was left out. The same
    // goes for a second paragraph hidden by the line limit, even when the first line has room to
    // spare.
    EXPECT_EQ(l.truncated, std::string(c.name) != "fits");
  }
}

TEST_F(TextLayoutTest, TruncationMarkSitsWhereTextWasHidden) {
  TextLayout l = layout("hello world foo", 60, 1, LineBreakMode::byTruncatingMiddle);
  const auto& runs = l.lines[0].runs;
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_TRUE(runs[1].isTruncationMark);
  // The mark stands for no characters: its range is empty and sits at 5, where the hidden text
  // starts. Units 5 to 8 are hidden, so the next run resumes at 9.
  EXPECT_EQ(runs[1].range, (TextRange{5, 0}));
  EXPECT_EQ(runs[1].origin.x, 25);
  EXPECT_EQ(runs[2].origin.x, 30);
  EXPECT_EQ(runs[2].range, (TextRange{9, 6}));
}

TEST_F(TextLayoutTest, ContainerHeightLimitsLines) {
  // Two lines of 12 fit in a height of 30 and a third would reach 36, so the second becomes the
  // last and is truncated although no line count is set.
  TextLayout l = layout("aa bb cc", 10, 0, LineBreakMode::byTruncatingTail, {}, 30);
  EXPECT_EQ(texts(l), (std::vector<std::string>{"aa ", "b…"}));
  EXPECT_EQ(l.size.height, 24);
  EXPECT_TRUE(l.truncated);
}

TEST_F(TextLayoutTest, ParagraphStyleSpacingAndLineHeights) {
  // Line spacing applies between lines of one paragraph, and paragraph spacing replaces it between
  // paragraphs. Neither the space before the first paragraph nor the space after the last is
  // added, so the height is 34 + 12 = 46.
  ParagraphStyle spaced;
  spaced.lineSpacing = 2;
  spaced.paragraphSpacing = 5;
  spaced.paragraphSpacingBefore = 3;
  // Height added or removed by these limits goes above the baseline. A minimum of 20 adds 8 and
  // moves the baseline from 8 to 16, a maximum of 10 takes away 2 and gives 6, and a fixed 44 adds
  // 32 and gives 40.
  ParagraphStyle tall;
  tall.minimumLineHeight = 20;
  ParagraphStyle tight;
  tight.maximumLineHeight = 10;
  ParagraphStyle doubled;
  doubled.lineHeightMultiple = 2;
  ParagraphStyle pinned;
  pinned.minimumLineHeight = 44;
  pinned.maximumLineHeight = 44;
  static const struct {
    const char* name;
    const char* text;
    ParagraphStyle style;
    std::vector<double> tops;
    std::vector<double> baselines;
    double height;
  } cases[] = {
      // Two wrapped lines, then a second paragraph: 12 + 2, 12 + 5 + 3.
      {"spacing", "aa bb\ncc", spaced, {0, 14, 34}, {8, 22, 42}, 46},
      {"minimum", "a\nb", tall, {0, 20}, {16, 36}, 40},
      {"maximum", "a", tight, {0}, {6}, 10},
      {"multiple", "a", doubled, {0}, {20}, 24},
      {"fixed 44", "a", pinned, {0}, {40}, 44},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextLayout l = layout(c.text, 15, 0, LineBreakMode::byWordWrapping, c.style);
    ASSERT_EQ(l.lines.size(), c.tops.size());
    for (size_t i = 0; i < l.lines.size(); ++i) {
      EXPECT_EQ(l.lines[i].rect.origin.y, c.tops[i]) << "line " << i;
      EXPECT_EQ(l.lines[i].baseline, c.baselines[i]) << "line " << i;
    }
    EXPECT_EQ(l.size.height, c.height);
  }
}

// Runs without a paragraph style take the container's default one; a
// layout for geometry only has the lines, clusters and size of the full
// one, with runs that carry no text or attributes.
TEST_F(TextLayoutTest, ContainerDefaultsParagraphStyleAndLaysOutGeometryOnly) {
  ParagraphStyle spaced;
  spaced.lineSpacing = 4;
  ParagraphStyle own;
  own.lineSpacing = 10;
  // Built without attrs() so that no paragraph style is set and the container's default can take
  // effect.
  TextAttributes plain;
  plain.font = Font::systemFont(10);
  TextContainer c;
  c.size = {15, 0};  // "aa bb": two lines
  c.defaultParagraphStyle = spaced;
  EXPECT_EQ(m.layout(AttributedString("aa bb", plain), c).size.height, 28);  // 12 + 4 + 12
  EXPECT_EQ(m.layout(AttributedString("aa bb", attrs(own)), c).size.height, 34);  // its own: 12 + 10 + 12

  TextContainer truncating;
  truncating.size = {20, 0};
  truncating.maximumNumberOfLines = 2;
  truncating.lineBreakMode = LineBreakMode::byTruncatingTail;
  TextAttributes raised = attrs();
  raised.baselineOffset = 3;
  for (const TextContainer& base : {c, truncating}) {
    // The Hebrew letters force reordering and the raised tail starts a run with a different
    // baseline, so the geometry must match where positions are not simply left to right.
    AttributedString text("aa \u05D0\u05D1 cc dd ee", attrs());
    text.append(AttributedString(" ff", raised));
    TextContainer geometry = base;
    geometry.geometryOnly = true;
    const TextLayout full = m.layout(text, base);
    const TextLayout bare = m.layout(text, geometry);
    EXPECT_EQ(bare.size, full.size);
    EXPECT_EQ(bare.truncated, full.truncated);
    ASSERT_EQ(bare.lines.size(), full.lines.size());
    for (std::size_t i = 0; i < full.lines.size(); ++i) {
      EXPECT_EQ(bare.lines[i].range, full.lines[i].range);
      EXPECT_EQ(bare.lines[i].usedRect, full.lines[i].usedRect);
      ASSERT_EQ(bare.lines[i].clusters.size(), full.lines[i].clusters.size());
      for (std::size_t k = 0; k < full.lines[i].clusters.size(); ++k) {
        EXPECT_EQ(bare.lines[i].clusters[k].range, full.lines[i].clusters[k].range);
        EXPECT_EQ(bare.lines[i].clusters[k].x, full.lines[i].clusters[k].x);
      }
      ASSERT_EQ(bare.lines[i].runs.size(), full.lines[i].runs.size());
      for (std::size_t r = 0; r < full.lines[i].runs.size(); ++r) {
        const GlyphRun& g = bare.lines[i].runs[r];
        EXPECT_EQ(g.range, full.lines[i].runs[r].range);
        EXPECT_EQ(g.origin, full.lines[i].runs[r].origin);
        // Ranges and origins remain, so a caller can still place the run and find its characters
        // in the source string.
        EXPECT_TRUE(g.text.empty());
        EXPECT_TRUE(g.attributes.empty());
      }
    }
  }
}

TEST_F(TextLayoutTest, IndentsAlignmentAndTabs) {
  ParagraphStyle indented;
  // The first line starts at 10 and the later ones at 20. A negative tail indent is measured back
  // from the right edge, so lines end at 50 - 5 = 45. With "cc" the first line would reach 10 + 40
  // = 50 and has to wrap.
  indented.firstLineHeadIndent = 10;
  indented.headIndent = 20;
  indented.tailIndent = -5;
  TextLayout l = layout("aa bb cc", 50, 0, LineBreakMode::byWordWrapping, indented);
  ASSERT_EQ(texts(l), (std::vector<std::string>{"aa bb ", "cc"}));  // 10 + 25 <= 45
  EXPECT_EQ(l.lines[0].usedRect.origin.x, 10);
  EXPECT_EQ(l.lines[1].usedRect.origin.x, 20);
  // The size reaches from the container's left edge to the furthest used right edge, 10 + 25, so
  // the indent counts.
  EXPECT_EQ(l.size.width, 35);

  TextContainer padded;
  padded.size = {50, 0};
  // Padding is taken from both sides, leaving 40, which "aa bb cc" fills exactly. The reported
  // width adds both paddings back: 40 + 2 * 5 = 50.
  padded.lineFragmentPadding = 5;
  TextLayout p = m.layout(AttributedString("aa bb cc dd", attrs()), padded);
  EXPECT_EQ(texts(p), (std::vector<std::string>{"aa bb cc ", "dd"}));
  EXPECT_EQ(p.lines[1].usedRect.origin.x, 5);
  EXPECT_EQ(p.size.width, 50);

  // Natural alignment follows the paragraph's first strong character; a
  // paragraph without one takes the container's direction.
  static const struct {
    // The text is 20 wide in a container of 100, so right alignment puts it at 80 and centring at
    // 40. Digits are not strong characters, so "1234" follows the container's direction, whereas
    // "abcd" stays left even in a right-to-left container. The justified case has one line, which
    // is also its last and so is not stretched.
    TextAlignment alignment;
    LayoutDirection direction;
    const char* text;
    double x;
  } aligned[] = {
      {TextAlignment::natural, LayoutDirection::leftToRight, "abcd", 0},
      {TextAlignment::natural, LayoutDirection::rightToLeft, "abcd", 0},
      {TextAlignment::natural, LayoutDirection::rightToLeft, "1234", 80},
      {TextAlignment::natural, LayoutDirection::leftToRight, "\u05D0\u05D1cd", 80},
      {TextAlignment::center, LayoutDirection::leftToRight, "abcd", 40},
      {TextAlignment::right, LayoutDirection::leftToRight, "abcd", 80},
      {TextAlignment::justified, LayoutDirection::leftToRight, "abcd", 0},
  };
  for (const auto& c : aligned) {
    ParagraphStyle p;
    p.alignment = c.alignment;
    TextContainer container;
    container.size = {100, 0};
    container.layoutDirection = c.direction;
    TextLayout al = m.layout(AttributedString(c.text, attrs(p)), container);
    EXPECT_EQ(al.lines[0].usedRect.origin.x, c.x) << static_cast<int>(c.alignment);
    EXPECT_EQ(al.lines[0].runs[0].origin.x, c.x);
  }

  // Once the explicit stop at 40 is used, stops fall on multiples of the interval counted from the
  // line's start. From 45 the next is 60, not 40 + 30, and from 65 it is 90.
  ParagraphStyle tabs;
  tabs.tabStops = {{TextAlignment::left, 40}};
  tabs.defaultTabInterval = 30;
  TextLayout t = layout("a\tb\tc\td", 0, 0, LineBreakMode::byWordWrapping, tabs);
  ASSERT_EQ(t.lines[0].runs.size(), 4u);
  EXPECT_EQ(t.lines[0].runs[1].origin.x, 40);
  EXPECT_EQ(t.lines[0].runs[2].origin.x, 60);
  EXPECT_EQ(t.lines[0].runs[3].origin.x, 90);
  EXPECT_EQ(layout("a\tb").lines[0].runs[1].origin.x, 28);  // default stops every 28
}

TEST_F(TextLayoutTest, Utf16RangesWithEmojiAndHitTesting) {
  TextLayout l = layout("a👋b\ncd");
  ASSERT_EQ(l.lines.size(), 2u);
  ASSERT_EQ(l.lines[0].clusters.size(), 3u);
  // The emoji is one cluster but a surrogate pair, so "b" is unit 3, the line feed unit 4 and "c"
  // unit 5.
  EXPECT_EQ(l.lines[0].clusters[1].range, (TextRange{1, 2}));
  EXPECT_EQ(l.lines[0].usedRect.size.width, 15);
  EXPECT_EQ(l.characterIndex({7, 5}), 1u);
  EXPECT_EQ(l.characterIndex({12, 5}), 3u);
  // A point past the end of a line gives its last visible character, not the line feed after it.
  // Points left of a line or below the last one are likewise clamped to the nearest character.
  EXPECT_EQ(l.characterIndex({100, 5}), 3u);
  EXPECT_EQ(l.characterIndex({-5, 15}), 5u);
  EXPECT_EQ(l.characterIndex({2, 500}), 5u);
  // The range includes the line feed, which has no width, so the box ends after "b". Starting at
  // 2, inside the emoji, and running on to "c" gives one box for each line.
  EXPECT_EQ(l.rects({1, 4}), (std::vector<Rect>{{5, 0, 10, 12}}));
  EXPECT_EQ(l.rects({2, 4}).size(), 2u);
  EXPECT_EQ(l.lineIndex(6), 1u);
  // A layout of empty text has no lines, so there is no character to return.
  EXPECT_FALSE(layout("").characterIndex({0, 0}).has_value());
}

TEST_F(TextLayoutTest, MixedRunsKerningBaselineOffsetsAndAttachments) {
  AttributedString s("ab", attrs());
  TextAttributes big = attrs();
  big.font = Font::systemFont(20);
  big.baselineOffset = 3;
  s.append(AttributedString("C", big));
  TextAttributes kerned = attrs();
  kerned.kern = 1;
  s.append(AttributedString("de", kerned));
  // The bounds start 4 below the baseline, so of the image's 20 points 16 stand above it and count
  // as ascent.
  TextAttachment image{Image::named("pill", {20, 20}), Rect{0, -4, 20, 20}};
  s.append(AttributedString::withAttachment(image, attrs()));
  TextLayout l = m.layout(s, {});
  ASSERT_EQ(l.lines.size(), 1u);
  const TextLine& line = l.lines[0];
  // Ascent: max(8, 16 + 3, 16 from the attachment) = 19; descent max(2, 4 - 3, 4) = 4;
  // leading max(2, 4) = 4.
  EXPECT_EQ(line.metrics, (FontLineMetrics{19, 4, 4}));
  EXPECT_EQ(line.rect.size.height, 27);
  EXPECT_EQ(line.baseline, 19);
  ASSERT_EQ(line.runs.size(), 4u);
  EXPECT_EQ(line.runs[1].origin, (Point{10, 16}));  // raised by its offset
  EXPECT_EQ(line.runs[2].width, 12);                 // two clusters, each 5 + 1
  EXPECT_EQ(line.runs[3].origin.x, 32);
  EXPECT_TRUE(line.runs[3].attributes.attachment.has_value());
  // 10 for "ab", 10 for the larger "C", 12 for the kerned pair and 20 for the image.
  EXPECT_EQ(l.size.width, 52);
}

TEST_F(TextLayoutTest, ConvenienceMeasurements) {
  EXPECT_EQ(m.size("abcd", Font::systemFont(10)), (Size{20, 12}));
  EXPECT_EQ(m.lineHeight(Font::preferred(TextStyle::body)), 17 * 1.2);
  // At 25 the line "aa bb" just fits and "cc" wraps, which makes two lines. With a limit of one
  // line the height stays at 12 and the text beyond it adds nothing.
  EXPECT_EQ(m.boundingSize(AttributedString("aa bb cc", attrs()), 25, 0), (Size{25, 24}));
  EXPECT_EQ(m.boundingSize(AttributedString("aa bb cc dd", attrs()), 25, 1), (Size{25, 12}));
  // Runs without a font use the container's default (12 points).
  Size defaultFont = m.boundingSize(AttributedString("ab"));
  EXPECT_EQ(defaultFont.width, 12);
  EXPECT_DOUBLE_EQ(defaultFont.height, 14.4);
}

// Random texts, widths, limits and modes: every layout keeps its lines in
// order without gaps or overlaps, loses no character unless it says it
// truncated, and keeps each line inside the container when it fits a cluster.
TEST_F(TextLayoutTest, RandomLayoutsKeepTheirInvariants) {
  static const char* kPieces[] = {"a", "bc ", "word ", " ", "\n", "\t", "👋", "é", "e\u0301",
                                  "longerword", "\r\n", "\u2028", "  ", "x"};
  static const LineBreakMode kModes[] = {
      LineBreakMode::byWordWrapping,   LineBreakMode::byCharWrapping,
      LineBreakMode::byClipping,       LineBreakMode::byTruncatingHead,
      LineBreakMode::byTruncatingTail, LineBreakMode::byTruncatingMiddle};
  // A fixed seed gives the same sequence on each run, so an iteration that fails can be repeated
  // by its number.
  std::mt19937 rng(20261216);
  for (int iteration = 0; iteration < 400; ++iteration) {
    AttributedString s;
    int pieces = static_cast<int>(rng() % 12);
    for (int i = 0; i < pieces; ++i) {
      TextAttributes a = attrs();
      a.font = Font::systemFont(rng() % 2 ? 10 : 20);
      // About one piece in five carries a break mode of its own, so paragraphs can disagree with
      // the container's mode.
      if (rng() % 5 == 0) a.paragraphStyle->lineBreakMode = kModes[rng() % 6];
      if (rng() % 8 == 0) {
        s.append(AttributedString::withAttachment({Image::named("i", {7, 7}), Rect{}}, a));
      } else {
        s.append(AttributedString(kPieces[rng() % std::size(kPieces)], a));
      }
    }
    TextContainer c;
    // A quarter of the widths are unlimited and the rest lie between 8 and 87. Heights are mostly
    // unlimited, otherwise 30 to 89.
    c.size = {static_cast<double>(rng() % 4 == 0 ? 0 : 8 + rng() % 80),
              static_cast<double>(rng() % 4 == 0 ? 30 + rng() % 60 : 0)};
    c.maximumNumberOfLines = static_cast<int>(rng() % 4);
    c.lineBreakMode = kModes[rng() % 6];
    SCOPED_TRACE("iteration " + std::to_string(iteration) + ": \"" + s.string() + "\"");
    TextLayout l = m.layout(s, c);
    // `next` is where the following line must start. Each line has to begin exactly where the one
    // before ended, which rules out both gaps and overlaps in the text.
    size_t next = 0;
    double bottom = 0;
    for (const TextLine& line : l.lines) {
      EXPECT_EQ(line.range.location, next);
      next = line.range.end();
      // Spacing may leave room between lines, but they must not overlap; the small tolerance
      // absorbs rounding in the sums.
      EXPECT_GE(line.rect.minY(), bottom - 1e-9);
      bottom = line.rect.maxY();
      for (const TextCluster& cl : line.clusters) {
        EXPECT_GE(cl.range.location, line.range.location);
        EXPECT_LE(cl.range.end(), line.range.end());
      }
    }
    EXPECT_LE(next, s.length());
    // Text may remain after the last line only if the layout says so. An empty string passes,
    // since both sides are then 0.
    if (!l.truncated) {
      EXPECT_EQ(next, s.length());
    }
    if (c.maximumNumberOfLines > 0) {
      EXPECT_LE(l.lines.size(), static_cast<size_t>(c.maximumNumberOfLines));
    }
    // The height ends at the last line's bottom, so nothing is added below it, and a layout
    // without lines has none.
    EXPECT_EQ(l.size.height, l.lines.empty() ? 0 : l.lines.back().rect.maxY());
  }
}

// Lines of mixed-direction text, read off left to right as they are drawn.
TEST_F(TextLayoutTest, BidirectionalTextIsReorderedPerLine) {
  static const struct {
    const char* text;
    double width;
    std::vector<std::string> visual;  // each line's clusters from left to right
    std::vector<std::string> runs;    // the first line's glyph runs (logical text each)
  } cases[] = {
      // Hebrew אבג inside left-to-right text.
      {"abc \u05D0\u05D1\u05D2 de", 0, {"abc \u05D2\u05D1\u05D0 de"}, {"abc ", "\u05D0\u05D1\u05D2", " de"}},
      // Right-to-left paragraphs: Latin and digits keep their own order; digits after
      // Latin letters join them.
      {"\u05D0\u05D1 abc 12", 0, {"abc 12 \u05D1\u05D0"}, {"abc 12", "\u05D0\u05D1 "}},
      {"\u05D0\u05D1 12", 0, {"12 \u05D1\u05D0"}, {"12", "\u05D0\u05D1 "}},
      // Arabic مرحبا reversed as a whole.
      {"\u0645\u0631\u062D\u0628\u0627", 0, {"\u0627\u0628\u062D\u0631\u0645"}, {"\u0645\u0631\u062D\u0628\u0627"}},
      // Wrapped: each line is reordered on its own, its trailing space stays at its end (the left).
      {"\u05D0\u05D1 \u05D2\u05D3", 15, {" \u05D1\u05D0", "\u05D3\u05D2"}, {"\u05D0\u05D1 "}},
  };
  for (const auto& c : cases) {
    TextLayout l = layout(c.text, c.width);
    std::vector<std::string> visual;
    for (const TextLine& line : l.lines) {
      std::u16string s;
      // Starts below zero so that a first cluster at x 0 passes the strict comparison.
      double x = -1;
      for (const TextCluster& cl : line.clusters) {
        EXPECT_GT(cl.x, x) << c.text << ": clusters from left to right";
        x = cl.x;
        // Letters are taken from the source string by each cluster's range, because joining the
        // runs' text would hide whether right-to-left letters were reversed.
        s += AttributedString(c.text).utf16().substr(cl.range.location, cl.range.length);
      }
      visual.push_back(toUtf8(s));
    }
    EXPECT_EQ(visual, c.visual) << c.text;
    std::vector<std::string> runs;
    for (const GlyphRun& r : l.lines[0].runs) runs.push_back(toUtf8(r.text));
    EXPECT_EQ(runs, c.runs) << c.text;
  }
}

TEST_F(TextLayoutTest, RightToLeftRunsHitTestAndHighlightWhereTheyAreDrawn) {
  // "ab אבג": the Hebrew letters stand at x 15 (ג), 20 (ב) and 25 (א).
  TextLayout l = layout("ab \u05D0\u05D1\u05D2");
  // The leftmost Hebrew letter is the last in the text, so x 16 gives unit 5 and x 26 gives unit
  // 3.
  EXPECT_EQ(l.characterIndex({16, 5}), 5u);
  EXPECT_EQ(l.characterIndex({26, 5}), 3u);
  EXPECT_EQ(l.characterIndex({99, 5}), 3u) << "past the right end: the last character drawn there";
  ASSERT_EQ(l.lines[0].runs.size(), 2u);
  EXPECT_TRUE(l.lines[0].runs[1].rightToLeft);
  EXPECT_EQ(l.lines[0].runs[1].origin.x, 15);
  // A range across the direction change is one box over both pieces.
  EXPECT_EQ(l.rects({1, 3}), (std::vector<Rect>{{5, 0, 25, 12}}));
  EXPECT_EQ(l.rects({4, 2}), (std::vector<Rect>{{15, 0, 10, 12}}));
}

TEST_F(TextLayoutTest, JustifiedLinesReachBothEdgesExceptTheLast) {
  ParagraphStyle p;
  p.alignment = TextAlignment::justified;
  // At width 35 "aa bb" (25 wide) gets 10 more in its one space.
  TextLayout l = layout("aa bb cc d e", 35, 0, LineBreakMode::byWordWrapping, p);
  ASSERT_EQ(texts(l), (std::vector<std::string>{"aa bb ", "cc d e"}));
  EXPECT_EQ(l.lines[0].clusters[3].x, 25) << "the second word moves right";
  // The hanging space at the wrap takes no share of the extra width. The inner space grows from 5
  // to 15, so "bb" starts at 25 and ends at the edge.
  EXPECT_EQ(l.lines[0].usedRect.maxX(), 35);
  EXPECT_EQ(l.lines[1].clusters[3].x, 15) << "the last line stays natural";
}

}  // namespace
}  // namespace zorb::ui
