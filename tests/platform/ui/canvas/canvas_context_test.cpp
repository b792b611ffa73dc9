/*
 * Draws into a RecordingContext and checks the operations it recorded, so drawing is compared as
 * geometry, type and alpha, not pixels. Two tests use a CanvasContext directly on that target. The
 * third builds an animated canvas in a TestApp, moves its clock, draws the window and looks at
 * which updates ran.
 */
#include "platform/ui/canvas/canvas_context.h"

#include <gtest/gtest.h>

#include "platform/ui/canvas/canvas.h"
#include "platform/ui/drawing/recording_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/canvas_view.h"

namespace zorb::ui {
namespace {

TEST(CanvasContextTest, CopiesKeepTheirOwnTransformOpacityAndFilters) {
  RecordingContext target;
  CanvasContext ctx(target, {100, 100});
  CanvasContext moved = ctx;
  moved.translateBy(10, 20);
  moved.scaleBy(2, 2);
  moved.setOpacity(0.5);
  moved.fill(Path::rect({0, 0, 5, 5}), Color::white());
  ctx.fill(Path::rect({0, 0, 5, 5}), Color::white());
  auto ops = target.drawingOperations();
  ASSERT_EQ(ops.size(), 2u);
  // The scale came after the move yet leaves the origin at 10,20: it acts on what is drawn inside
  // the moved space, so only the 5 by 5 size doubles.
  EXPECT_EQ(ops[0].deviceBounds, (Rect{10, 20, 10, 10}));
  EXPECT_EQ(ops[0].alpha, 0.5);
  // The original is untouched by its copy.
  EXPECT_EQ(ops[1].deviceBounds, (Rect{0, 0, 5, 5}));
  EXPECT_EQ(ops[1].alpha, 1);
}

TEST(CanvasContextTest, BlurredDrawingGoesThroughABitmapAndThinLinesShowNothing) {
  RecordingContext target;
  CanvasContext ctx(target, {100, 100});
  CanvasContext blurred = ctx;
  blurred.addBlur(2);
  blurred.addBlur(-1);  // ignored
  EXPECT_EQ(blurred.blurRadius(), 2);
  blurred.fill(Path::ellipse({40, 40, 10, 10}), Color::white());
  auto ops = target.drawingOperations();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, DrawingOperationType::image);
  // The bitmap covers the shape and room for the blur to spread.
  EXPECT_LE(ops[0].rect.minX(), 36);
  // The ellipse spans 40 to 50, so the limits 36 and 54 ask for at least 4 units on each side,
  // twice the radius of 2.
  EXPECT_GE(ops[0].rect.maxX(), 54);
  target.clear();
  ctx.stroke(Path::rect({0, 0, 10, 10}), Color::white(), 0);
  ctx.stroke(Path::rect({0, 0, 10, 10}), Color::white(), -2);
  // The opacity is set after the strokes, so those are dropped for their width alone and the fill
  // for its opacity.
  ctx.setOpacity(0);
  ctx.fill(Path::rect({0, 0, 10, 10}), Color::white());
  EXPECT_TRUE(target.drawingOperations().empty());
}

TEST(AnimatedCanvasTest, AdvancesOncePerFrameWhileOnAndNeverWhileOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    TestApp app;
    auto updates = std::make_shared<std::vector<double>>();
    app.setRoot(nodes::AnimatedCanvas(
                    on, [updates](double date, Size) { updates->push_back(date); },
                    [](CanvasContext& c, Size s) { c.fill(Path::rect({0, 0, s.width, s.height}), Color::white()); })
                    .frame(100, 50));
    app.advance(0.5);
    RecordingContext ctx;
    ViewRenderer::draw(app.window(), ctx);
    // The clock doesn't move between the two draws, so the second must add no update.
    ViewRenderer::draw(app.window(), ctx);
    if (on) {
      ASSERT_EQ(updates->size(), 1u);
      EXPECT_NEAR(updates->front(), 0.5, 1.0 / 60 + 1e-9);
    } else {
      EXPECT_TRUE(updates->empty());
    }
    ASSERT_TRUE(app.find(byType("Canvas")));
    EXPECT_EQ(app.frameInWindow(*app.find(byType("Canvas"))).size, (Size{100, 50}));
  }
}

}  // namespace
}  // namespace zorb::ui
