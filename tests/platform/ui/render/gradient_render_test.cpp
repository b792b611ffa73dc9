#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/core/image_codec.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/render/box_blur.h"
#include "platform/ui/drawing/recording_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::ui::gradient_render_tests {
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
  const foundation::testing::TempFolder folder;
  const auto path = folder / "blur_and_mask.png";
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

TEST(GradientRenderTest, PngsShowWhatAMaskedViewDrawsPastItsEdgesWithinTheMask) {
  TestApp app({.screen = {100, 40}, .safeArea = {}});
  // A square drawn past the right edge of a 40-point view whose mask reaches
  // 20 points beyond each side: the part within the mask shows, the rest not.
  app.setRoot(ColorNode(Color::black())
                  .frame(40, 20)
                  .offset(30, 0)
                  .frame(40, 40, Alignment::leading())
                  .mask(Rectangle().padding(EdgeInsets{-20, -20, -20, -20}))
                  .frame(100, 40, Alignment::leading()));
  const foundation::testing::TempFolder folder;
  const auto path = folder / "mask_extent.png";
  ASSERT_TRUE(ViewRenderer::writePng(app.window(), path, {.scale = 1, .background = Color::white()}));
  auto image = readImageFile(path);
  ASSERT_TRUE(image.ok());
  const PixelBuffer& px = *image->pixels();
  EXPECT_LT(px.at(35, 20)[0], 40);   // within the view
  EXPECT_LT(px.at(55, 20)[0], 40);   // past its edge, within the mask
  EXPECT_GT(px.at(65, 20)[0], 215);  // past the mask
}

TEST(GradientRenderTest, BlendModesMeetWhatLiesBelow) {
  TestApp app({.screen = {100, 40}, .safeArea = {}});
  // Left: a mid-grey square with a lighter grey multiplied over it. Right: a
  // black square masked by a rectangle with a circle cut out of it, so the
  // white page shows through the hole.
  app.setRoot(HStack({.spacing = 0}, {
      ColorNode(Color::gray(0.5)).overlay(ColorNode(Color::gray(0.8)).blendMode(BlendMode::multiply)).frame(50, 40),
      ColorNode(Color::black())
          .mask(Rectangle().overlay(Circle().frame(20, 20).blendMode(BlendMode::destinationOut)))
          .frame(50, 40),
  }));
  const foundation::testing::TempFolder folder;
  const auto path = folder / "blend_modes.png";
  ASSERT_TRUE(ViewRenderer::writePng(app.window(), path, {.scale = 1, .background = Color::white()}));
  auto image = readImageFile(path);
  ASSERT_TRUE(image.ok());
  const PixelBuffer& px = *image->pixels();
  EXPECT_NEAR(px.at(25, 20)[0], 102, 2);  // 0.5 × 0.8
  EXPECT_GT(px.at(75, 20)[0], 215);       // the hole
  EXPECT_LT(px.at(53, 3)[0], 40);         // the mask's corner, outside the hole
}

TEST(GradientRenderTest, HueRotationTurnsTheGroupsColoursAndADrawingGroupAloneChangesNothing) {
  static const struct {
    double radians;
    PixelBuffer::Pixel expected;  // of pure red
  } cases[] = {
      {0, {255, 0, 0, 255}},
      {2 * 3.14159265358979 / 3, {0, 113, 0, 255}},  // a third of a turn: green
      {2 * 3.14159265358979, {255, 0, 0, 255}},      // a full turn comes back
  };
  for (const auto& c : cases) {
    TestApp app({.screen = {60, 20}, .safeArea = {}});
    app.setRoot(HStack({.spacing = 0}, {
        ColorNode(Color(1, 0, 0)).frame(30, 20).hueRotation(c.radians),
        ColorNode(Color(1, 0, 0)).frame(30, 20).drawingGroup(),
    }));
    const foundation::testing::TempFolder folder;
    const auto path = folder / "hue_rotation.png";
    ASSERT_TRUE(ViewRenderer::writePng(app.window(), path, {.scale = 1, .background = Color::white()}));
    auto image = readImageFile(path);
    ASSERT_TRUE(image.ok());
    const PixelBuffer& px = *image->pixels();
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(px.at(15, 10)[k], c.expected[k], 6) << c.radians << " channel " << k;
    EXPECT_EQ(px.at(45, 10), (PixelBuffer::Pixel{255, 0, 0, 255}));
  }
}

}  // namespace
}  // namespace zorb::ui::gradient_render_tests
