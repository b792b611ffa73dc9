#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/render/box_blur.h"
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

TEST(GradientRenderTest, BlurSpreadsSymmetricallyKeepingItsWeight) {
  PixelBuffer px(41, 41);
  px.set(20, 20, {255, 0, 0, 255});
  gaussianBlur(px, 4);
  EXPECT_EQ(px.at(14, 20), px.at(26, 20));  // symmetric
  EXPECT_EQ(px.at(20, 14), px.at(20, 26));
  EXPECT_LT(px.at(20, 20)[3], 255);
  EXPECT_GT(px.at(16, 20)[3], 0);
  EXPECT_EQ(px.at(16, 20)[0], 255);  // colour kept where it is faint (premultiplied blur)
  EXPECT_EQ(px.at(0, 0)[3], 0);
  int total = 0;
  for (std::size_t i = 3; i < px.rgba.size(); i += 4) total += px.rgba[i];
  EXPECT_NEAR(total, 255, 40);
}

TEST(GradientRenderTest, PngsBlurBlurredViewsAndMaskByAlpha) {
  TestApp app({.screen = {100, 40}, .safeArea = {}});
  app.setRoot(HStack({.spacing = 0}, {
      ColorNode(Color::black()).frame(20, 20).blur(6).frame(50, 40),
      ColorNode(Color::black()).mask(LinearGradient(std::vector<Color>{Color::black(), Color::clear()},
                                                    UnitPoint::leading(), UnitPoint::trailing()))
          .frame(50, 40),
  }));
  const auto path = std::filesystem::path(::testing::TempDir()) / "blur_and_mask.png";
  ASSERT_TRUE(ViewRenderer::writePng(app.window(), path, {.scale = 1, .background = Color::white()}));
  auto image = readImageFile(path);
  ASSERT_TRUE(image.ok());
  const PixelBuffer& px = *image->pixels();
  EXPECT_LT(px.at(25, 20)[0], 128);                   // the blurred square's middle stays dark
  EXPECT_GT(px.at(12, 20)[0], px.at(25, 20)[0]);      // its edge fades...
  EXPECT_LT(px.at(12, 20)[0], 250);                   // ...past where it was cut
  EXPECT_LT(px.at(52, 20)[0], 40);                    // the mask's opaque end lets black through
  EXPECT_GT(px.at(97, 20)[0], 215);                   // its clear end hides it
}

}  // namespace
}  // namespace zorb::ui
