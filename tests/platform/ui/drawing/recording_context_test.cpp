/*
 * Drives a RecordingContext and compares what it recorded with expected lists, so no pixels are
 * needed. Each test makes its own context, draws, and reads describeAll(): one line per operation,
 * shapes as bounding boxes after the current transform, colours resolved to hex. What the lines
 * leave out, such as dashes, clip depth or an end radius, is checked through operations(), whose
 * indexes match the list.
 */
#include "platform/ui/drawing/recording_context.h"

#include <gtest/gtest.h>

#include "platform/ui/text/reference_text_measurer.h"

namespace zorb::ui {
namespace {

using Lines = std::vector<std::string>;

TEST(RecordingContextTest, RecordsStateAndDrawingWithResolvedParameters) {
  RecordingContext ctx(TraitCollection{.userInterfaceStyle = UserInterfaceStyle::dark});
  ctx.save();
  ctx.translate(10, 20);
  // The scale applies inside the translation, so a point (x, y) lands at (10 + 2x, 20 + 2y). The
  // concat line holds the resulting matrix, not the argument, and the rect {1, 2, 3, 4} is listed
  // as [12 24 6 8].
  ctx.scale(2, 2);
  ctx.setAlpha(0.5);
  ctx.clip(Path::rect({0, 0, 50, 50}), FillRule::evenOdd);
  ctx.fillRect({1, 2, 3, 4}, Color::system(SystemColor::label));
  StrokeStyle dashed;
  dashed.lineWidth = 2;
  dashed.dashes = {4, 2};
  // The box grows with the transform, from 10 to 20 a side, while the width stays the 2 that was
  // set and does not widen the box.
  ctx.stroke(Path::ellipse({0, 0, 10, 10}), *Color::fromHex("#FF440080"), dashed);
  ctx.restore();
  ctx.restore();  // unbalanced: ignored
  ctx.fillRect({0, 0, 1, 1}, Color::system(SystemColor::systemBackground));
  EXPECT_EQ(ctx.describeAll(), (Lines{
                                   "save",
                                   "concat [1 0 0 1 10 20]",
                                   "concat [2 0 0 2 10 20]",
                                   "alpha 0.5",
                                   "clip [10 20 100 100] evenodd",
                                   "fill [12 24 6 8] #FFFFFF nonzero alpha 0.5",
                                   "stroke [10 20 20 20] #FF440080 width 2 alpha 0.5",
                                   "restore",
                                   "fill [0 0 1 1] #000000 nonzero",
                               }));
  const auto& ops = ctx.operations();
  // Entry 5 is the fill under the clip, entry 8 the fill after the restore has taken the clip off.
  EXPECT_EQ(ops[5].clipDepth, 1);
  EXPECT_EQ(ops[6].stroke, dashed);
  EXPECT_EQ(ops[8].clipDepth, 0);
  EXPECT_TRUE(ctx.currentTransform().isIdentity());
}

TEST(RecordingContextTest, LayersRecordTheirBlendModeAndEndTheStateInsideThem) {
  RecordingContext ctx;
  ctx.setAlpha(0.5);
  ctx.beginTransparencyLayer();
  ctx.save();
  ctx.translate(5, 0);
  ctx.restore();
  ctx.restore();  // would reach past the layer's start: ignored
  ctx.save();     // left open: closes with the layer
  ctx.translate(1, 0);
  ctx.fillRect({0, 0, 2, 2}, Color::black());
  // The save left open gets no restore line, yet its translation is gone: the next fill is listed
  // at x 0, not 1. The alpha was set before the layer began, so it still holds.
  ctx.endTransparencyLayer(BlendMode::destinationOut);
  ctx.endTransparencyLayer(BlendMode::multiply);  // none open: ignored
  ctx.fillRect({0, 0, 2, 2}, Color::black());
  EXPECT_EQ(ctx.describeAll(), (Lines{
                                   "alpha 0.5",
                                   "begin-layer",
                                   "save",
                                   "concat [1 0 0 1 5 0]",
                                   "restore",
                                   "save",
                                   "concat [1 0 0 1 1 0]",
                                   "fill [1 0 2 2] #000000 nonzero alpha 0.5",
                                   "end-layer destination-out",
                                   "fill [0 0 2 2] #000000 nonzero alpha 0.5",
                               }));
  EXPECT_EQ(ctx.operations()[7].layerDepth, 1);
  EXPECT_EQ(ctx.operations().back().layerDepth, 0);
}

TEST(RecordingContextTest, ShadowIsStateThatRestoreEnds) {
  RecordingContext ctx(TraitCollection{.userInterfaceStyle = UserInterfaceStyle::dark});
  ctx.save();
  // The white label at opacity 0.25 is expected as alpha 64, hex 40.
  ctx.setShadow(Shadow{{0, 2}, 8, Color::system(SystemColor::label).opacity(0.25)});
  ctx.fillRect({0, 0, 10, 10}, Color::white());
  ctx.restore();
  ctx.fillRect({0, 0, 10, 10}, Color::white());
  EXPECT_EQ(ctx.describeAll(), (Lines{
                                   "save",
                                   "shadow 0,2 blur 8 #FFFFFF40",
                                   "fill [0 0 10 10] #FFFFFF nonzero shadowed",
                                   "restore",
                                   "fill [0 0 10 10] #FFFFFF nonzero",
                               }));
}

TEST(RecordingContextTest, GradientsAndImagesKeepTheirParameters) {
  RecordingContext ctx;
  Gradient g{{{0, Color::white()}, {1, Color::system(SystemColor::systemBlue)}}};
  ctx.fillLinearGradient(Path::rect({0, 0, 10, 100}), g, {0, 0}, {0, 100});
  ctx.fillRadialGradient(Path::ellipse({0, 0, 20, 20}), g, {10, 10}, 0, 10);
  Image icon = Image::systemNamed("mic", 20);
  ctx.drawImage(icon, {5, 5, 20, 20}, Color::system(SystemColor::secondaryLabel));
  EXPECT_EQ(ctx.describeAll(), (Lines{
                                   "linear-gradient [0 0 10 100] 0:#FFFFFF 1:#007AFF",
                                   "radial-gradient [0 0 20 20] 0:#FFFFFF 1:#007AFF",
                                   "image [5 5 20 20] \"mic\"",
                               }));
  EXPECT_EQ(ctx.operations()[1].endRadius, 10);
  // The image line does not show the tint, so its alpha is read here: 153 of 255 is 0.6.
  EXPECT_EQ(ctx.operations()[2].color.rgba8()[3], 153);
}

TEST(RecordingContextTest, DrawsLaidOutTextRunByRun) {
  ReferenceTextMeasurer m;
  TextAttributes plain;
  plain.font = Font::systemFont(10);
  AttributedString s("ab ", plain);
  TextAttributes link = plain;
  link.foregroundColor = Color::system(SystemColor::link);
  link.backgroundColor = Color::black();
  link.underlineStyle = UnderlineStyle::single;
  s.append(AttributedString("cd", link));
  TextContainer c;
  c.size = {100, 0};
  RecordingContext ctx;
  ctx.drawText(m.layout(s, c), {5, 7}, Color::gray(0.2));
  EXPECT_EQ(ctx.describeAll(), (Lines{
                                   "fill [20 7 10 12] #000000 nonzero",
                                   "text \"ab \" at 5,15 System 10 regular #333333",
                                   "text \"cd\" at 20,15 System 10 regular #007AFF",
                                   "fill [20 16 10 1] #007AFF nonzero",
                               }));
}

}  // namespace
}  // namespace zorb::ui
