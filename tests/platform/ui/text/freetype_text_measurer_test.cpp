#include "platform/ui/text/freetype_text_measurer.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zorb::ui {
namespace {

class FreeTypeTextMeasurerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = FreeTypeTextMeasurer::create();
    ASSERT_TRUE(created.ok()) << created.error().describe();
    m = std::move(*created);
  }
  std::unique_ptr<FreeTypeTextMeasurer> m;
};

TEST_F(FreeTypeTextMeasurerTest, MetricsArePositiveAndStable) {
  Font body = Font::preferred(TextStyle::body);
  FontLineMetrics fm = m->lineMetrics(body);
  EXPECT_GT(fm.ascent, 0);
  EXPECT_GT(fm.descent, 0);
  EXPECT_GE(fm.leading, 0);
  // DejaVu Sans lines are a little taller than the point size.
  EXPECT_GT(fm.lineHeight(), 17);
  EXPECT_LT(fm.lineHeight(), 17 * 1.5);
  Size hello = m->size("Hello, world", body);
  EXPECT_GT(hello.width, 17 * 3);
  EXPECT_LT(hello.width, 17 * 12);
  EXPECT_EQ(m->size("Hello, world", body), hello);
  EXPECT_NEAR(m->size("Hello, world", body.withSize(34)).width, hello.width * 2, 0.05);
}

TEST_F(FreeTypeTextMeasurerTest, FacesFollowWeightDesignAndFamily) {
  EXPECT_EQ(m->faceFile(Font::systemFont(12)).filename(), "DejaVuSans.ttf");
  EXPECT_EQ(m->faceFile(Font::systemFont(12, FontWeight::semibold)).filename(),
            "DejaVuSans-Bold.ttf");
  EXPECT_EQ(m->faceFile(Font::monospacedSystemFont(12)).filename(), "DejaVuSansMono.ttf");
  EXPECT_EQ(m->faceFile(Font::custom("Menlo", 12)).filename(), "DejaVuSansMono.ttf");
  EXPECT_GT(m->size("Wide words", Font::boldSystemFont(17)).width,
            m->size("Wide words", Font::systemFont(17)).width);
  Font mono = Font::monospacedSystemFont(14);
  EXPECT_DOUBLE_EQ(m->size("iiii", mono).width, m->size("WWWW", mono).width);
  EXPECT_NE(m->face(Font::systemFont(12)), nullptr);
}

TEST_F(FreeTypeTextMeasurerTest, WrapsLongTextIntoMoreLinesWhenNarrower) {
  TextAttributes a;
  a.font = Font::preferred(TextStyle::body);
  AttributedString text(
      "The quick brown fox jumps over the lazy dog while the assistant streams its answer.", a);
  TextContainer wide;
  wide.size = {320, 0};
  TextContainer narrow;
  narrow.size = {120, 0};
  TextLayout w = m->layout(text, wide);
  TextLayout n = m->layout(text, narrow);
  EXPECT_GT(n.lines.size(), w.lines.size());
  for (const TextLine& line : n.lines) EXPECT_LE(line.usedRect.size.width, 120 + 1e-9);
  EXPECT_LE(w.size.width, 320);
  EXPECT_DOUBLE_EQ(n.size.height, n.lines.size() * m->lineHeight(*a.font));
}

TEST(FreeTypeTextMeasurerCreateTest, MissingFontsAreAnError) {
  auto created = FreeTypeTextMeasurer::create("/nonexistent/fonts");
  ASSERT_FALSE(created.ok());
  EXPECT_EQ(created.error().domain(), "text");
}

// Weight and italic variants keep everything else of a font, and the face
// drawn follows the variant.
TEST_F(FreeTypeTextMeasurerTest, WeightAndItalicVariantsChooseTheirFaces) {
  Font named = Font::custom("DejaVu Sans Bold", 15);
  EXPECT_EQ(m->faceFile(named.withWeight(FontWeight::bold)).filename(), "DejaVuSans-Bold.ttf");
  EXPECT_EQ(m->faceFile(named.withWeight(FontWeight::regular)).filename(), "DejaVuSans.ttf")
      << "the name does not pin a face";
  Font italic = Font::preferred(TextStyle::body).italic();
  EXPECT_TRUE(italic.withWeight(FontWeight::semibold).isItalic());
  EXPECT_EQ(m->faceFile(italic.withWeight(FontWeight::semibold)).filename(), "DejaVuSans-BoldOblique.ttf");
  Font semibold = Font::systemFont(13, FontWeight::semibold).italic();
  EXPECT_EQ(semibold.weight(), FontWeight::semibold);
  EXPECT_EQ(semibold.pointSize(), 13);
}

TEST(FreeTypeTextMeasurerCreateTest, AFamilyWithoutAnItalicFaceTakesTheSystemItalic) {
  const std::filesystem::path fonts = FreeTypeTextMeasurer::kDefaultFontDirectory;
  auto dir = std::filesystem::temp_directory_path() / ("zorb-fonts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"}) {
    std::filesystem::copy_file(fonts / file, dir / file, std::filesystem::copy_options::overwrite_existing);
  }
  auto created = FreeTypeTextMeasurer::create(dir);
  ASSERT_TRUE(created.ok()) << created.error().describe();
  const FreeTypeTextMeasurer& fewer = **created;
  Font serif = Font::custom("Georgia", 20);
  EXPECT_EQ(fewer.faceFile(serif).filename(), "DejaVuSerif.ttf");
  EXPECT_EQ(fewer.faceFile(serif.italic()).filename(), "DejaVuSans-Oblique.ttf");
  EXPECT_EQ(fewer.faceFile(serif.bold()).filename(), "DejaVuSerif-Bold.ttf");
  std::filesystem::remove_all(dir);
}

// Which face sets each piece of a string: the pieces (runs of glyphs from
// one face) by family name, in visual order, colour pieces marked with "*".
std::string pieces(const FreeTypeTextMeasurer& m, std::u16string_view text) {
  std::string out;
  FT_Face last = nullptr;
  for (const auto& g : m.shape(Font::systemFont(17), text)) {
    if (g.face == last) continue;
    last = g.face;
    if (!out.empty()) out += " | ";
    out += std::string(g.face->family_name) + (g.color ? "*" : "");
  }
  return out;
}

TEST_F(FreeTypeTextMeasurerTest, CharactersFallBackToFacesThatHaveThem) {
  static const struct {
    std::u16string text;
    const char* pieces;
  } cases[] = {
      {u"a😀b", "DejaVu Sans | Noto Color Emoji* | DejaVu Sans"},
      {u"नमस्ते", "Noto Sans Devanagari"},
      {u"ok ไทย", "DejaVu Sans | Noto Sans Thai"},
      // Text presentation by default, emoji with the variation selector.
      {u"\u263A", "DejaVu Sans"},
      {u"\u263A\uFE0F", "Noto Color Emoji*"},
      // Modifiers, joiners and flags stay with their emoji; marks with their letter.
      {u"👍🏽👩‍💻🇫🇷", "Noto Color Emoji*"},
      {u"e\u0301", "DejaVu Sans"},
      // A character no face has stays in the font's own face.
      {u"\uE000", "DejaVu Sans"},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces(*m, c.text), c.pieces);
  // Sequences become single glyphs, with the emoji's width.
  auto thumb = m->shape(Font::systemFont(17), u"👍🏽");
  ASSERT_EQ(thumb.size(), 1u);
  EXPECT_NEAR(thumb[0].advance, 17 * 1.2, 17 * 0.2);
}

// Words enough for `units` UTF-16 units of plain prose.
std::u16string prose(size_t units) {
  static const std::u16string kWords = u"the assistant keeps writing its answer word after word ";
  std::u16string text;
  while (text.size() < units) text += kWords;
  text.resize(units);
  return text;
}

TEST_F(FreeTypeTextMeasurerTest, ShapeCacheStaysWithinItsBytesWhileATextGrows) {
  // A streamed reply is shaped again at every length it reaches: each
  // length is a new text, and keeping them all would grow with the square
  // of the reply's length.
  // Each length takes the place of the one before; a label shown before
  // and drawn between the lengths (a hit) stays.
  const Font body = Font::preferred(TextStyle::body);
  const std::u16string text = prose(6000);
  const std::u16string label = u"Stop generating";
  const size_t entries = m->shapeCacheUse().entries;
  ASSERT_FALSE(m->shape(body, label).empty());
  size_t most = 0;
  for (size_t length = 100; length <= text.size(); length += 100) {
    ASSERT_FALSE(m->shape(body, std::u16string_view(text).substr(0, length)).empty());
    ASSERT_FALSE(m->shape(body, label).empty());
    most = std::max(most, m->shapeCacheUse().bytes);
  }
  EXPECT_LE(most, FreeTypeTextMeasurer::kDefaultShapeCacheBytes);
  EXPECT_EQ(m->shapeCacheUse().entries, entries + 2) << "the label and the text's last length";
  const size_t hits = m->shapeCacheUse().hits;
  m->shape(body, text);
  m->shape(body, label);
  EXPECT_EQ(m->shapeCacheUse().hits, hits + 2);
  // A shorter text is no later length: both stay.
  m->shape(body, std::u16string_view(text).substr(0, 50));
  EXPECT_EQ(m->shapeCacheUse().entries, entries + 3);
}

TEST_F(FreeTypeTextMeasurerTest, ShapeCacheKeepsRecentTextsAndNoneTooLarge) {
  const Font body = Font::preferred(TextStyle::body);
  // Ten texts of one length, each shaping to as many bytes.
  std::vector<std::u16string> texts;
  for (char16_t c = u'A'; c < u'A' + 10; ++c) texts.push_back(std::u16string(1, c) + prose(199));
  const std::vector<FreeTypeTextMeasurer::ShapedGlyph> first = m->shape(body, texts[0]);
  const size_t entry = m->shapeCacheUse().bytes;
  ASSERT_GT(entry, 0u);
  // Room for nine of them.
  const size_t limit = entry * 9 + entry / 2;
  m->setShapeCacheLimit(limit);
  for (size_t i = 1; i < 9; ++i) m->shape(body, texts[i]);
  EXPECT_EQ(m->shapeCacheUse().entries, 9u);
  const size_t hits = m->shapeCacheUse().hits;
  const std::vector<FreeTypeTextMeasurer::ShapedGlyph> again = m->shape(body, texts[0]);  // now the most recent
  EXPECT_EQ(m->shapeCacheUse().hits, hits + 1);
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].glyph, first[i].glyph);
    EXPECT_EQ(again[i].cluster, first[i].cluster);
  }
  m->shape(body, texts[9]);  // the least recently used one, texts[1], makes room
  EXPECT_EQ(m->shapeCacheUse().entries, 9u);
  EXPECT_LE(m->shapeCacheUse().bytes, limit);
  m->shape(body, texts[0]);
  m->shape(body, texts[2]);
  EXPECT_EQ(m->shapeCacheUse().hits, hits + 3);
  m->shape(body, texts[1]);
  EXPECT_EQ(m->shapeCacheUse().hits, hits + 3);

  // A text whose entry would take more than an eighth of the limit is
  // shaped every time and never kept.
  const FreeTypeTextMeasurer::ShapeCacheUse before = m->shapeCacheUse();
  const std::u16string large = prose(400);
  const size_t glyphs = m->shape(body, large).size();
  EXPECT_EQ(m->shape(body, large).size(), glyphs);
  EXPECT_EQ(m->shapeCacheUse().entries, before.entries);
  EXPECT_EQ(m->shapeCacheUse().bytes, before.bytes);
  EXPECT_EQ(m->shapeCacheUse().hits, before.hits);
  // Its advances, summed without keeping its glyphs, are those of its glyphs.
  std::vector<double> summed(large.size()), expected(large.size(), 0.0);
  m->advances(body, large, summed);
  for (const FreeTypeTextMeasurer::ShapedGlyph& g : m->shape(body, large)) expected[g.cluster] += g.advance;
  EXPECT_EQ(summed, expected);
  EXPECT_EQ(m->shapeCacheUse().entries, before.entries);
}

TEST_F(FreeTypeTextMeasurerTest, ShapeCacheGivesBackEachGlyphAsShapedAndKeepsItCompactly) {
  // The first shaping of a text is fresh, the second read from the cache:
  // every field of every glyph, fallback faces and colour glyphs included,
  // must come back as it was shaped.
  const Font body = Font::preferred(TextStyle::body);
  for (const std::u16string& text : {std::u16string(u"Hello, world"), std::u16string(u"Привет, 日本語 and ελληνικά"),
                                     std::u16string(u"مرحبا بالعالم"), std::u16string(u"ok 👍🏽 done ✅"),
                                     std::u16string(u"e\u0301 and x\u0308 combined")}) {
    SCOPED_TRACE(::testing::Message() << "text of " << text.size() << " units");
    const size_t hits = m->shapeCacheUse().hits;
    const std::vector<FreeTypeTextMeasurer::ShapedGlyph> fresh = m->shape(body.withSize(15.5), text);
    const std::vector<FreeTypeTextMeasurer::ShapedGlyph> cached = m->shape(body.withSize(15.5), text);
    ASSERT_EQ(m->shapeCacheUse().hits, hits + 1);
    ASSERT_EQ(cached.size(), fresh.size());
    for (size_t i = 0; i < fresh.size(); ++i) {
      EXPECT_EQ(cached[i].glyph, fresh[i].glyph);
      EXPECT_EQ(cached[i].cluster, fresh[i].cluster);
      EXPECT_EQ(cached[i].advance, fresh[i].advance);
      EXPECT_EQ(cached[i].offset, fresh[i].offset);
      EXPECT_EQ(cached[i].face, fresh[i].face);
      EXPECT_EQ(cached[i].color, fresh[i].color);
    }
  }
  // The heap the cache takes for its glyphs: 200 texts of 500 glyphs, kept
  // in under 40 bytes a glyph, their keys and entries included (a
  // ShapedGlyph alone takes 56).
  const size_t before = mallinfo2().uordblks;
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    m->shape(body, u"#" + std::u16string(n.begin(), n.end()) + prose(495));
  }
  const size_t kept = mallinfo2().uordblks - before;
  EXPECT_EQ(m->shapeCacheUse().entries, 5u + 200u);
  EXPECT_LT(kept, 200u * 500u * 40u);
}

TEST_F(FreeTypeTextMeasurerTest, AdvancesReadFromTheCacheAreThoseOfTheTextsGlyphs) {
  // A label measured at a new width asks for its advances again: the
  // first asking shapes the text, the next ones are answered from the
  // cache, and all must be the advances of the text's glyphs.
  const Font body = Font::preferred(TextStyle::body);
  for (const std::u16string& text : {std::u16string(u"Open the conversation"), std::u16string(u"مرحبا بالعالم")}) {
    SCOPED_TRACE(::testing::Message() << "text of " << text.size() << " units");
    std::vector<double> expected(text.size(), 0.0);
    for (const FreeTypeTextMeasurer::ShapedGlyph& g : m->shape(body, text)) expected[g.cluster] += g.advance;
    m->setShapeCacheLimit(0);  // empties the cache: the first asking shapes anew
    m->setShapeCacheLimit(FreeTypeTextMeasurer::kDefaultShapeCacheBytes);
    const size_t hits = m->shapeCacheUse().hits;
    for (int asking = 0; asking < 3; ++asking) {
      std::vector<double> advances(text.size());
      m->advances(body, text, advances);
      EXPECT_EQ(advances, expected) << "asking " << asking;
    }
    EXPECT_EQ(m->shapeCacheUse().hits, hits + 2);
  }
}

}  // namespace
}  // namespace zorb::ui
