/*
 * Checks the border at three levels: the pure choice of colour and width, the pixels it draws, and
 * its lookup through the environment. The first needs no app. The second lays a node out in a dark
 * test app, paints it into a bitmap and samples points along one row. The third reads the style
 * from inside and outside an overridden subtree.
 */
#include "app/ui/stroke_border.h"

#include <gtest/gtest.h>

#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;
using ui::Color;

TEST(StrokeBorderTest, AppearanceChoosesColourAndWidthAndCustomColourKeepsWidth) {
  const auto standard = StrokeBorder::standardStrokeBorder().defaultValue;
  const auto alt = StrokeBorder::altStrokeBorder().defaultValue;
  const Color red(1, 0, 0);
  const Color primary = Color::system(ui::SystemColor::label);
  static const struct {
    const char* name;
    bool dark;
    std::optional<Color> customLight, customDark;
    bool useAlt;
    Color color;
    double width;
  } cases[] = {
      {"standard light", false, {}, {}, false, primary.withAlphaComponent(0.1), 0.75},
      {"standard dark", true, {}, {}, false, primary.withAlphaComponent(0.05), 2},
      {"alt light", false, {}, {}, true, primary.withAlphaComponent(0.05), 1},
      {"alt dark", true, {}, {}, true, primary.withAlphaComponent(0.05), 1},
      {"custom dark ignored in light", false, {}, red, false, primary.withAlphaComponent(0.1), 0.75},
      {"custom light ignored in dark", true, red, {}, false, primary.withAlphaComponent(0.05), 2},
      {"custom dark keeps dark width", true, {}, red, false, red, 2},
  };
  for (const auto& c : cases) {
    // A custom colour counts only for the appearance it belongs to, and it never touches the
    // width: red as the dark colour gives red at 2 in dark mode, but is ignored in light mode,
    // which stays at 0.75.
    auto [color, width] = (c.useAlt ? alt : standard).resolve(c.dark, c.customLight, c.customDark);
    EXPECT_EQ(color, c.color) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
  }
}

// Renders `node` alone on a dark screen and answers the pixels at scale 2.
ui::PixelBuffer renderDark(ui::Node node, ui::Rect& shapeFrame) {
  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  ui::TestApp app({.traits = dark});
  app.setRoot(std::move(node));
  app.layout();
  // The caller must tag its node "outlined", as the lookup result is dereferenced unchecked. The
  // frame goes back in points, whereas the pixels have twice that resolution.
  shapeFrame = app.frameInWindow(*app.find(ui::byId("outlined")));
  ui::CairoContext ctx(390, 844, 2);
  // Black goes down first, so a pixel the border leaves alone reads close to zero in the channel
  // compared later.
  ctx.fillRect({0, 0, 390, 844}, Color::black());
  ui::ViewRenderer::draw(app.window(), ctx);
  return ctx.pixels();
}

TEST(StrokeBorderTest, DarkBorderLiesInsideTheShapeAndLeavesItsInsideClear) {
  const Color red(1, 0, 0);
  ui::Rect frame;
  auto pixels = renderDark(StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 12, true}, {}, red)
                               .frame(100, 60)
                               .accessibilityIdentifier("outlined"),
                           frame);
  const int left = static_cast<int>(frame.minX() * 2);
  // Half height keeps the samples on the straight part of the edge, clear of the corners with
  // radius 12.
  const int y = static_cast<int>(frame.midY() * 2);
  // A line of 2 points covers four pixels, left + 0 to left + 3. Offsets 1 and 3 must be red,
  // while 5 and -1 fall just off the line on either side.
  EXPECT_GT(pixels.at(left + 1, y)[0], 200) << "line inside the left edge";
  EXPECT_GT(pixels.at(left + 3, y)[0], 200) << "2 points wide at scale 2";
  EXPECT_LT(pixels.at(left + 5, y)[0], 40) << "no wider than 2 points";
  EXPECT_LT(pixels.at(left - 1, y)[0], 40) << "nothing outside the shape";
  EXPECT_LT(pixels.at(static_cast<int>(frame.midX() * 2), y)[0], 40) << "a ring only";
}

TEST(StrokeBorderTest, EnvironmentValueChangesBordersOfItsSubtreeOnly) {
  ui::TestApp app;
  int evaluated = 0;
  auto probe = [&](const char* id) {
    // The id is captured by value because the parameter is gone when the component is built; the
    // counter belongs to the test and may be a reference.
    return Component([&, id](ui::BuildContext& ctx) {
             ++evaluated;
             auto width = ctx.environment(StrokeBorder::standardStrokeBorder()).lightLineWidth;
             // Hundredths make the width searchable as text: 0.75 becomes "75" and 3 becomes
             // "300".
             return Text(std::to_string(static_cast<int>(width * 100)));
           })
        .accessibilityIdentifier(id);
  };
  StrokeBorder thick{Color::white(), Color::black(), 3, 3};
  app.setRoot(VStack({probe("outside"), VStack({probe("inside")}).environment(StrokeBorder::standardStrokeBorder(), thick)}));
  app.layout();
  EXPECT_NE(app.find(ui::byText("75")), nullptr);
  EXPECT_NE(app.find(ui::byText("300")), nullptr);
  // One evaluation per probe: setting the override does not build the subtree twice.
  EXPECT_EQ(evaluated, 2);
}

}  // namespace
}  // namespace zorb::appui
