#include <gtest/gtest.h>

#include "platform/ui/declarative/gradients.h"
#include "platform/ui/drawing/recording_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::ui {
namespace {

using namespace nodes;

TEST(GradientRenderTest, GradientsFillTheirFrameWithResolvedStops) {
  TraitCollection dark;
  dark.userInterfaceStyle = UserInterfaceStyle::dark;
  TestApp app({.traits = dark});
  Color ink = Color::dynamic(Color::black(), Color::white());
  app.setRoot(HStack({.spacing = 0}, {
      LinearGradient(std::vector<Color>{ink, Color::clear()}, UnitPoint::leading(), UnitPoint::trailing())
          .frame(100, 50),
      RadialGradient({Color::white(), Color::clear()}, UnitPoint::center(), 5, 40).frame(80, 80),
  }));
  RecordingContext ctx(dark);
  ViewRenderer::draw(app.window(), ctx);
  const DrawingOperation* linear = nullptr;
  const DrawingOperation* radial = nullptr;
  for (const auto& op : ctx.operations()) {
    if (op.type == DrawingOperationType::linearGradient) linear = &op;
    if (op.type == DrawingOperationType::radialGradient) radial = &op;
  }
  ASSERT_NE(linear, nullptr);
  ASSERT_NE(radial, nullptr);
  EXPECT_EQ(linear->deviceBounds.size, (Size{100, 50}));
  EXPECT_EQ(linear->end.x - linear->start.x, 100);
  ASSERT_EQ(linear->gradient.stops.size(), 2u);
  EXPECT_EQ(linear->gradient.stops[0].color.hexString(), "#FFFFFF");  // the dark value
  EXPECT_EQ(radial->startRadius, 5);
  EXPECT_EQ(radial->endRadius, 40);
}

}  // namespace
}  // namespace zorb::ui
