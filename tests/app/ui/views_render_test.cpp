// Renders a few of the shared views to PNG files in the build folder
// (tests/app/ui/renders) for people to look at, and checks the geometry the
// pictures rely on.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/avatar_and_effect_views.h"
#include "app/ui/blur_and_overlay.h"
#include "app/ui/combo_box.h"
#include "app/ui/glass_modifier.h"
#include "app/ui/image_lightbox_view.h"
#include "app/ui/resizable_text_view.h"
#include "app/ui/small_shared_views.h"
#include "app/ui/view_utilities.h"
#include "platform/runtime/clock.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

#ifndef ZORB_RENDER_DIR
// Used when the build does not define a folder. The path is relative, so the pictures then go
// under the working directory.
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// Holds what the picture tests share: the output folder, the fonts and the render options. Each
// test builds its own app and passes it to write() once the screen is in the state to be pictured.
class ViewsRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ZORB_RENDER_DIR;
    std::filesystem::create_directories(dir);
    auto made = ui::FreeTypeTextMeasurer::create();
    // If the measurer cannot be created, fonts stays null and so does the pointer in the options;
    // the tests still run.
    if (made) fonts = std::move(made.value());
    // The options borrow this pointer while the fixture owns the measurer, so fonts must stay
    // alive for as long as the options are used.
    options.fonts = fonts.get();
  }
  void write(ui::TestApp& app, const char* name) {
    auto written = ui::ViewRenderer::writePng(app.window(), dir / name, options);
    // Stops here on a failed write, because asking for the size of a file that does not exist
    // would throw. The assertion leaves this helper but not the calling test, which carries on
    // with its next line.
    ASSERT_TRUE(written.ok()) << written.error().describe();
    EXPECT_GT(std::filesystem::file_size(dir / name), 1000u);
  }
  std::filesystem::path dir;
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts;
  ui::RenderOptions options;
};

// Draws an opaque two-colour checkerboard of 40-pixel squares, a pattern in which stretching or
// cropping is easy to see.
ui::Image checker(int w, int h) {
  ui::PixelBuffer pixels(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Four bytes per pixel, row after row. The cast comes first so that the multiplication is
      // done in size_t and not in int.
      std::uint8_t* p = &pixels.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      // Adds the column and row numbers of the square: pixel (40, 0) gives 1 + 0, which is odd and
      // dark, while (40, 40) gives 1 + 1, which is even and light.
      const bool light = ((x / 40) + (y / 40)) % 2 == 0;
      p[0] = light ? 250 : 90;
      p[1] = light ? 180 : 60;
      p[2] = light ? 90 : 140;
      p[3] = 255;
    }
  }
  return ui::Image::fromPixels(std::move(pixels));
}

TEST_F(ViewsRenderTest, ComboBoxGlassAndSmallViews) {
  ui::TestApp app;
  const char* models[] = {"Zorb 4", "Zorb 4 Mini", "Zorb 3.5 Heavy"};
  std::vector<ui::Node> rows;
  for (const char* m : models) {
    // Copied into a string that the lambda captures by value, because the row content can be built
    // again after this loop has ended.
    std::string name = m;
    rows.push_back(ComboBoxTrigger([] {}, [name](ComboBoxItemState s) {
      return HStack({Text(name).fixedSize(), Spacer(), s == ComboBoxItemState::active ? ImageNode(ui::Image::systemNamed("checkmark"))
                                                                           : EmptyNode()})
          .padding(ui::EdgeInsets{10, 14, 10, 14})
          .background(s == ComboBoxItemState::active ? ui::Color::system(ui::SystemColor::label).opacity(0.08)
                                                     : ui::Color::clear())
          .frame(260, std::nullopt);
    }));
  }
  app.setRoot(VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 24}, {
      ComboBox({.spacing = 0, .maxHeight = 400, .scrollPadding = 8}, rows).accessibilityIdentifier("card"),
      glassEffect(Text("Glass").padding(ui::EdgeInsets{14, 28, 14, 28}),
                  {.shape = GlassShape::roundedRectangle(24), .isInteractive = true}),
      NoInternetConnectionView([] {}),
      SharedTipView({.arrowAlignment = ui::Alignment::bottom(), .title = "Hold to speak, let go to send",
                     .backgroundColor = ui::Color::fromRGB24(0x2563EB)}),
      HStack({.spacing = 24}, {UserProfileAvatarImageView(56),
                               WaveFormView({0.2f, 0.5f, 0.9f, 0.6f, 0.3f, 0.8f, 0.4f, 1.0f, 0.5f, 0.2f}).frame(120, 40)}),
  }).padding(24).background(ui::Color::fromRGB24(0xE8ECF2)));
  app.advance(0.5);
  // Press the middle row so the picture shows an active row.
  ui::Rect row = app.frameInWindow(*app.find(ui::byText("Zorb 4 Mini")));
  // The touch stays down while the picture is written and is lifted afterwards. Lifting it first
  // would picture the row after the press had ended.
  app.window().touchDown(1, {row.midX(), row.midY()});
  app.advance(0.1);
  write(app, "combo_box_glass_small_views.png");
  app.window().touchUp(1, {row.midX(), row.midY()});
  // The card may be shorter than its maximum height of 400 but not taller.
  EXPECT_LE(app.frameInWindow(*app.find(ui::byId("card"))).height(), 400);
}

TEST_F(ViewsRenderTest, LightboxWithItsBar) {
  ui::TestApp app;
  // The ready picture is filed under "a", the same id as the generated image, so the model can
  // match the two. At 600 by 400 it shows 15 by 10 squares.
  auto model = std::make_shared<GeneratedImagesViewModel>(
      0, std::vector<models::GeneratedImage>{{.id = "a", .url = "https://assets.zorb.app/a.png"}},
      std::map<std::string, ui::Image>{{"a", checker(600, 400)}});
  app.setRoot(ImageLightboxView("resp", model).environmentObject(std::make_shared<LightboxServices>()));
  app.advance(0.5);
  ASSERT_NE(app.find(ui::byId("lightbox.edit")), nullptr);
  write(app, "image_lightbox.png");
}

TEST_F(ViewsRenderTest, ComposerTextFieldGrowing) {
  // The clock and the typing time are handed to the model, so they are declared before it and
  // outlive the test's own reference to it.
  runtime::VirtualClock clock;
  TypingTime typing;
  auto model = std::make_shared<ResizableTextFieldModel>(clock, typing);
  // Layout measures text with the same fonts that later draw it. With a different measurer the
  // field's height and line breaks might not match the glyphs in the picture.
  ui::TestApp app({.measurer = fonts.get()});
  app.setRoot(VStack({Spacer(),
                      ResizableTextField(model, {.textContainerInset = {10, 14, 10, 14}, .minHeight = 44})
                          .background(RoundedRectangle(22, true).fill(ui::Color::white()))
                          .padding(16)})
                  .background(ui::Color::fromRGB24(0xF2F2F7)));
  app.advance(0.2);
  // Sent after the field is already on screen, so the picture shows it grown from its 44-point
  // minimum by an update, not created at its full height.
  model->updateText.send("Plan a three-day trip to Lisbon:\nmuseums, food markets\nand a day at the beach");
  app.advance(0.2);
  write(app, "composer_text_field.png");
}

// Dark appearance: the disc has the icon's square cut out of it, and the
// backdrop shows through the hole.
TEST_F(ViewsRenderTest, OverlayCutsItsHoleInDark) {
  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  // With a 120-point square screen and no safe area, the centre of the overlay falls exactly on
  // (60, 60).
  ui::TestApp app({.screen = {120, 120}, .safeArea = {}, .traits = dark});
  app.setRoot(OverlayInLightCutHoleInDark(Circle().fill(ui::Color::white()).frame(80, 80),
                                          ColorNode(ui::Color::black()).frame(24, 24))
                  .frame(120, 120)
                  .background(ui::Color::fromRGB24(0x2563EB)));
  app.advance(0.1);
  // One pixel per point, so the sample positions below can be given in layout points.
  options.scale = 1;
  write(app, "overlay_cut_hole_dark.png");
  auto image = ui::readImageFile(dir / "overlay_cut_hole_dark.png");
  ASSERT_TRUE(image.ok());
  const ui::PixelBuffer& px = *image->pixels();
  // The 24-point hole covers 48 to 72 on both axes, so (60, 60) shows the blue backdrop. The point
  // (60, 30) is 30 above the centre, outside the hole but within the disc's radius of 40, and
  // stays white.
  EXPECT_EQ(px.at(60, 60), (ui::PixelBuffer::Pixel{0x25, 0x63, 0xEB, 255})) << "the hole";
  EXPECT_EQ(px.at(60, 30), (ui::PixelBuffer::Pixel{255, 255, 255, 255})) << "the disc";
}

}  // namespace
}  // namespace zorb::appui
