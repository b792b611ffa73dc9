// Renders the shared controls to PNG files in the build folder's "renders"
// directory, for people to look at, and checks the card geometry the
// rendering relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ui/card_view.h"
#include "app/ui/color_palette.h"
#include "app/ui/control_menu_button.h"
#include "app/ui/control_menu_host_view_controller.h"
#include "app/ui/show_after_delay.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// Fill and border use the same radius of 8 and the same corner style, so the hairline follows the
// edge of the colour.
ui::Node swatch(const ui::Color& c) {
  return RoundedRectangle(8, true).fill(c).frame(40, 40).overlay(
      StrokeBorder::standard({ui::ShapeKind::roundedRectangle, 8, true}));
}

// Builds the tree that is drawn once in light and once in dark. The identifiers on the two cards
// are what the geometry checks search for.
ui::Node showcase() {
  // The border is an overlay and does not take its shape from the card, so the radius of 16 here
  // has to match the one given to CardView.
  ui::ShapeSpec card{ui::ShapeKind::roundedRectangle, 16, true};
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, {
      Text("Palette"),
      HStack({.spacing = 8}, {swatch(ColorPalette::contrastFill()), swatch(ColorPalette::linkBlue()),
                              swatch(ColorPalette::amber()), swatch(ColorPalette::accentOrange()),
                              swatch(ColorPalette::slateText()), swatch(ColorPalette::chipBackground())}),
      CardView(16, false, ColorPalette::chipBackground(), Text("Card with a hairline border").padding())
          .overlay(StrokeBorder::standard(card))
          .accessibilityIdentifier("card"),
      CardView(16, true, ColorPalette::chipBackground(), Text("Translucent card").padding())
          .accessibilityIdentifier("translucent"),
      HStack({.spacing = 24}, {loadingOverlay(Text("Copy"), true, false), ProgressViewShowAfterDelay(0.2)}),
      IconTitleContent{ui::Image::systemNamed("trash"), "Delete chat", "Removes it everywhere",
                       ButtonRole::destructive}
          .body(),
  }).padding();
}

TEST(ControlsRenderTest, CardsTakeTheirContentsSizeAndEverythingRendersToPng) {
  // The three apps below all use these fonts through options. Being declared first, they are
  // destroyed last. Without them the default measurer is used and the pictures are still written.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  if (fonts) options.fonts = fonts->get();
  // Laid out with the faces the pictures are drawn with.
  ui::TestApp app({.measurer = options.fonts});
  app.setRoot(showcase());
  app.advance(1);
  const ui::View* card = app.find(ui::byId("card"));
  const ui::View* translucent = app.find(ui::byId("translucent"));
  ASSERT_NE(card, nullptr);
  ASSERT_NE(translucent, nullptr);
  // The default padding is 16 points on each side, which makes the 32 in the check below.
  const ui::View* cardText = app.find(ui::byText("Card with a hairline border"));
  // The card adds no padding: it is the padded text's size.
  EXPECT_NEAR(app.frameInWindow(*card).width(), app.frameInWindow(*cardText).width() + 32, 1e-6);
  // The search is limited to the translucent card's subtree. That card is given a background
  // colour too, so this shows that its flag suppresses the fill.
  EXPECT_EQ(app.find(ui::byType("Shape"), translucent), nullptr);  // nothing drawn behind

  const auto dir = std::filesystem::path(ZORB_RENDER_DIR);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), dir / "controls.png", options));

  ui::TraitCollection dark;
  dark.userInterfaceStyle = ui::UserInterfaceStyle::dark;
  // The dark picture comes from a second app with its own traits, so the tree is built in dark
  // from the start and the light window stays as it was measured.
  ui::TestApp darkApp({.traits = dark, .measurer = options.fonts});
  darkApp.setRoot(showcase());
  darkApp.advance(1);
  ASSERT_TRUE(ui::ViewRenderer::writePng(darkApp.window(), dir / "controls_dark.png", options));

  ui::TestApp menuApp({.measurer = options.fonts});
  auto overlay = std::make_shared<ControlMenuHostViewController>();
  menuApp.setRoot(overlay);
  // The overlay needs its size before present, because the menu's place is worked out from the
  // window it sits in.
  menuApp.layout();
  // No source view exists here: the rectangle at the end stands for one, so the picture shows the
  // menu alone. The callbacks are empty because nothing is tapped or dismissed.
  overlay->present(ControlMenu::EdgePreference::automatic, ControlMenu::Blur::withFraction(0.08),
                   ui::UserInterfaceStyle::light, [] {},
                   [] {
                     // The rows cover a plain button, one with a subtitle, a divider and a
                     // destructive button, so a single picture shows the variants together.
                     return ControlMenuSection(
                         {ControlMenuButton(ui::Image::systemNamed("camera"), "Camera", std::nullopt, std::nullopt, [] {}),
                          ControlMenuButton(ui::Image::systemNamed("photo"), "Photos", "Recent pictures", std::nullopt,
                                            [] {}),
                          ControlMenuDivider(),
                          ControlMenuButton(ui::Image::systemNamed("trash"), "Delete", std::nullopt,
                                            ButtonRole::destructive, [] {})});
                   },
                   {300, 700, 44, 44});
  // Gives the opening animation a second to play out, so the picture catches the menu at rest.
  menuApp.advance(1);
  ASSERT_TRUE(ui::ViewRenderer::writePng(menuApp.window(), dir / "control_menu.png", options));
  EXPECT_GT(std::filesystem::file_size(dir / "control_menu.png"), 0u);
}

}  // namespace
}  // namespace zorb::appui
