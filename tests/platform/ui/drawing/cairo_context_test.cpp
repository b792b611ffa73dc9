#include "platform/ui/drawing/cairo_context.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ui/core/image_codec.h"

namespace zorb::ui {
namespace {

TEST(CairoContextTest, DrawsAScreenAndWritesAPng) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
  CairoContext ctx(120, 80, 2, fonts->get());
  ctx.fillRect({0, 0, 120, 80}, Color::system(SystemColor::systemBackground));
  ctx.save();
  ctx.setShadow(Shadow{{0, 6}, 0, Color::black()});
  ctx.fill(Path::roundedRect({10, 10, 40, 30}, 8, CornerStyle::continuous), *Color::fromHex("#FF0000"));
  ctx.restore();
  ctx.fillLinearGradient(Path::rect({60, 10, 50, 30}),
                         Gradient{{{0, Color::black()}, {1, Color::white()}}}, {60, 0}, {110, 0});
  PixelBuffer dot(2, 2);
  for (int i = 0; i < 4; ++i) dot.set(i % 2, i / 2, {0, 0, 255, 255});
  ctx.drawImage(Image::fromPixels(dot), {10, 50, 10, 10}, Color::black());
  TextAttributes a;
  a.font = Font::preferred(TextStyle::footnote);
  ctx.drawText((*fonts)->layout(AttributedString("Hello", a), {}), {30, 50});

  auto dir = std::filesystem::temp_directory_path() /
             ("cairo_context_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(ctx.writePng(dir / "screen.png").ok());
  auto image = readImageFile(dir / "screen.png");
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(image.ok()) << image.error().describe();
  const PixelBuffer& px = *image->pixels();
  EXPECT_EQ(px.width, 240);
  EXPECT_EQ(px.height, 160);
  // Inside solid shapes the colour is exact; elsewhere only "something was drawn".
  EXPECT_EQ(px.at(60, 50), (PixelBuffer::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(px.at(30, 110), (PixelBuffer::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(px.at(60, 86), (PixelBuffer::Pixel{0, 0, 0, 255}));  // the shadow below the red shape
  EXPECT_LT(px.at(125, 50)[0], px.at(215, 50)[0]);
  int dark = 0;
  for (int y = 100; y < 140; ++y) {
    for (int x = 60; x < 140; ++x) dark += px.at(x, y)[0] < 128 ? 1 : 0;
  }
  EXPECT_GT(dark, 20) << "text left no ink";
}

// A blurred shadow fades out from where the shape's edge casts it, with no
// band of its full colour peeking out below a shape it is offset under.
TEST(CairoContextTest, ABlurredShadowFadesWithoutABand) {
  CairoContext ctx(200, 200, 1);
  ctx.fillRect({0, 0, 200, 200}, Color::white());
  ctx.save();
  ctx.setShadow(Shadow{{0, 8}, 24, Color::black()});
  ctx.fill(Path::roundedRect({50, 50, 100, 50}, 12, CornerStyle::continuous), Color::white());
  ctx.restore();
  const PixelBuffer px = ctx.pixels();
  // Down the middle, from the shape's bottom edge at 100: darkest at the
  // edge, lighter at each pixel, and gone within half the blur past the
  // shadow's own edge at 108.
  std::vector<int> column;
  for (int y = 100; y < 130; ++y) column.push_back(px.at(100, y)[0]);
  std::string values;
  for (int v : column) values += std::to_string(v) + " ";
  for (std::size_t i = 1; i < column.size(); ++i) {
    EXPECT_GE(column[i], column[i - 1]) << "y " << 100 + i << ": " << values;
    EXPECT_LE(column[i] - column[i - 1], 40) << "a hard step at y " << 100 + i << ": " << values;
  }
  EXPECT_EQ(px.at(100, 122)[0], 255) << "the shadow reaches past half the blur";
  EXPECT_EQ(px.at(100, 75)[0], 255) << "the shape covers its own shadow";
}

TEST(CairoContextTest, RedrawsAnImageAtAnotherSize) {
  PixelBuffer src(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) src.set(x, y, {0, 200, 0, static_cast<uint8_t>(x < 2 ? 255 : 0)});
  }
  Image original = Image::fromPixels(src);
  // Opaque: the transparent half comes out black, and the result has the new size.
  CairoContext opaque(8, 4, 1, nullptr, {}, /*opaque=*/true);
  opaque.drawImage(original, {0, 0, 8, 4}, Color::black());
  Image resized = opaque.image();
  EXPECT_EQ(resized.size(), (Size{8, 4}));
  EXPECT_EQ(resized.pixels()->at(1, 1), (PixelBuffer::Pixel{0, 200, 0, 255}));
  EXPECT_EQ(resized.pixels()->at(7, 1), (PixelBuffer::Pixel{0, 0, 0, 255}));
  CairoContext clear(8, 4, 2);
  clear.drawImage(original, {0, 0, 8, 4}, Color::black());
  EXPECT_EQ(clear.image().size(), (Size{8, 4}));
  EXPECT_EQ(clear.image().pixels()->width, 16);
  EXPECT_EQ(clear.pixels().at(15, 1)[3], 0);
}

// Grey 0.5 below, a layer of grey 0.8 over its right half put down in each
// mode; the layer's two overlapping rectangles count once, not twice.
TEST(CairoContextTest, TransparencyLayersMeetTheBackdropInTheirBlendMode) {
  static const struct {
    BlendMode mode;
    PixelBuffer::Pixel overlap;
  } cases[] = {
      {BlendMode::normal, {204, 204, 204, 255}},
      {BlendMode::multiply, {102, 102, 102, 255}},           // 0.5 × 0.8
      {BlendMode::screen, {230, 230, 230, 255}},             // 1 − 0.5 × 0.2
      {BlendMode::overlay, {204, 204, 204, 255}},            // 2 × 0.5 × 0.8 on a mid backdrop
      {BlendMode::destinationOut, {0, 0, 0, 0}},             // the backdrop erased
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    CairoContext ctx(4, 2);
    ctx.fillRect({0, 0, 4, 2}, Color::gray(0.5));
    ctx.beginTransparencyLayer();
    ctx.save();  // left open: it closes with the layer
    ctx.fillRect({2, 0, 2, 2}, Color::gray(0.8));
    ctx.fillRect({2, 0, 2, 2}, Color::gray(0.8, 0.5));
    ctx.endTransparencyLayer(c.mode);
    ctx.endTransparencyLayer(BlendMode::destinationOut);  // no layer open: nothing
    PixelBuffer px = ctx.pixels();
    EXPECT_EQ(px.at(0, 0), (PixelBuffer::Pixel{128, 128, 128, 255}));
    PixelBuffer::Pixel got = px.at(3, 1);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.overlap[i], 2) << i;
    // The state is back to where it was before the layer.
    ctx.fillRect({0, 0, 1, 1}, Color::gray(0));
    EXPECT_EQ(ctx.pixels().at(0, 0), (PixelBuffer::Pixel{0, 0, 0, 255}));
  }
}

// Saves that see only the transform change are set back without a cairo
// save of their own; one whose scope clips, or whose caller clips through
// the cairo context, gets one. Either way a restore gives back the
// transform, alpha and clip its save held.
TEST(CairoContextTest, ARestoreGivesBackTheTransformAlphaAndClipOfItsSave) {
  CairoContext ctx(8, 4);
  ctx.fillRect({0, 0, 8, 4}, Color::white());
  ctx.save();
  ctx.translate(2, 0);
  ctx.setAlpha(0.5);
  ctx.save();
  ctx.translate(1, 0);
  ctx.clip(Path::rect({0, 0, 1, 1}));
  ctx.save();
  ctx.translate(1, 0);
  ctx.concatenate(AffineTransform::scale(3, 3));
  ctx.restore();
  ctx.fillRect({-10, -10, 20, 20}, Color::black());  // only (3, 0), at half alpha
  ctx.restore();
  ctx.fillRect({0, 1, 1, 1}, Color::black());  // (2, 1), at half alpha, unclipped
  ctx.restore();
  ctx.save();
  cairo_t* cr = ctx.native();
  cairo_rectangle(cr, 0, 0, 1, 1);
  cairo_clip(cr);
  ctx.restore();
  ctx.fillRect({0, 2, 8, 2}, Color::black());  // no clip, full alpha
  const PixelBuffer px = ctx.pixels();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      const bool half = (x == 3 && y == 0) || (x == 2 && y == 1);
      const std::uint8_t v = y >= 2 ? 0 : half ? 128 : 255;
      EXPECT_NEAR(px.at(x, y)[0], v, 1);
      EXPECT_EQ(px.at(x, y)[3], 255);
    }
  }
  EXPECT_TRUE(ctx.currentTransform().isIdentity());
}

TEST(CairoContextTest, EmojiDrawInTheirOwnColoursBesideTintedText) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
  CairoContext ctx(120, 50, 1, fonts->get());
  ctx.fillRect({0, 0, 120, 50}, Color::white());
  TextAttributes a;
  a.font = Font::systemFont(32);
  ctx.drawText((*fonts)->layout(AttributedString("W\xF0\x9F\x98\x80", a), {}), {4, 4},
               *Color::fromHex("#0000FF"));
  PixelBuffer px = ctx.pixels();
  int blue = 0, yellow = 0;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      auto p = px.at(x, y);
      blue += p[2] > 200 && p[0] < 60 && p[1] < 60;
      yellow += p[0] > 200 && p[1] > 150 && p[2] < 100;
      if (x < 28) {
        EXPECT_FALSE(p[0] > 200 && p[1] > 150 && p[2] < 100) << "the W is not yellow";
      }
    }
  }
  EXPECT_GT(blue, 30) << "the letter in the text colour";
  EXPECT_GT(yellow, 200) << "the face in its own yellow, at the text's size";
  if (HasFailure()) (void)ctx.writePng("/tmp/emoji_test.png");
}

// Text drawn from the run cache, first and again, has every pixel of text
// drawn glyph by glyph: several scripts and an emoji, fractional origins,
// a translucent colour, a faded context, a whole-pixel clip, a clip of
// another shape, a scale and a rotation, over an opaque and a clear
// backdrop.
TEST(CairoContextTest, TextFromTheRunCacheHasThePixelsOfTextDrawnDirectly) {
  auto fonts = FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok()) << fonts.error().describe();
  const char* lines[] = {
      "Trip to Haifa \u05D8\u05D9\u05D5\u05DC \xF0\x9F\x9A\x86 #12",
      "\u0645\u0631\u062D\u0628\u0627 \u2014 weekly plan",
      "\u0928\u092E\u0938\u094D\u0924\u0947 recipes and notes",
      "fi fl AV To Wa: kerning, ligatures",
  };
  auto scene = [&](CairoContext& ctx, bool opaque) {
    if (opaque) ctx.fillRect({0, 0, 300, 260}, Color::white());
    TextAttributes a;
    for (int i = 0; i < 4; ++i) {
      a.font = Font::systemFont(11 + 3 * i, i % 2 ? FontWeight::bold : FontWeight::regular);
      const TextLayout layout = (*fonts)->layout(AttributedString(lines[i], a), {});
      ctx.drawText(layout, {4 + 0.37 * i, 4 + 21.3 * i}, Color::fromRGB24(0x204080, i == 2 ? 0.6 : 1));
    }
    a.font = Font::systemFont(15);
    const TextLayout layout = (*fonts)->layout(AttributedString(lines[0], a), {});
    ctx.save();
    ctx.setAlpha(0.5);
    ctx.drawText(layout, {10, 100});
    ctx.restore();
    ctx.save();
    ctx.clip(Path::rect({20, 120, 90, 12}));
    ctx.drawText(layout, {10, 118.5});
    ctx.restore();
    ctx.save();
    ctx.clip(Path::ellipse({20, 140, 120, 30}));
    ctx.drawText(layout, {10, 145});
    ctx.restore();
    ctx.save();
    ctx.concatenate(AffineTransform::scale(1.5, 1.5));
    ctx.drawText(layout, {4.2, 118});
    ctx.restore();
    ctx.save();
    ctx.concatenate(AffineTransform::rotation(0.1));
    ctx.drawText(layout, {40, 200});
    ctx.restore();
  };
  for (const bool opaque : {true, false}) {
    SCOPED_TRACE(opaque ? "over white" : "over clear");
    // The scene drawn once, then over itself again.
    CairoContext direct(300, 260, 3, fonts->get());
    direct.setCachesGlyphRuns(false);
    CairoContext cached(300, 260, 3, fonts->get());
    for (const char* time : {"first drawn, from a cold cache", "drawn again, from the cache"}) {
      SCOPED_TRACE(time);
      scene(direct, opaque);
      scene(cached, opaque);
      EXPECT_TRUE(cached.pixels().rgba == direct.pixels().rgba);
    }
  }
}

}  // namespace
}  // namespace zorb::ui
