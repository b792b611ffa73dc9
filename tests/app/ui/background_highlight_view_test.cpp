/*
 * Checks a blurred background whose tint strength depends on light or dark appearance, and a
 * contrast variant that uses a system material in light. Most checks lay out a small app and read
 * the effect, tint and alpha from the view tree. The last test renders the window to a PNG and
 * reads pixels, because how blur and tint combine shows only in the drawn result.
 */
#include "app/ui/background_highlight_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/ui/color_palette.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

ui::TraitCollection traitsWithStyle(ui::UserInterfaceStyle s) {
  ui::TraitCollection t;
  t.userInterfaceStyle = s;
  return t;
}

// Null both when there is no such view and when the view found is of another class, so callers
// check before use.
ui::VisualEffectView* blurIn(ui::TestApp& app) {
  return dynamic_cast<ui::VisualEffectView*>(app.find(ui::byType("VisualEffectView")));
}

CustomBlurEffectView* customBlurIn(ui::TestApp& app) {
  return dynamic_cast<CustomBlurEffectView*>(app.find(ui::byType("CustomBlurEffectView")));
}

// A 16-point blur whose tint is `tint` at `alpha`.
void expectTintedBlur(const CustomBlurEffectView* blur, ui::Color tint, double alpha) {
  // An ASSERT in a helper leaves the helper only. The calling test is marked as failed but carries
  // on, so it must not rely on the pointer afterwards.
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(blur->blurRadius(), 16);
  ASSERT_TRUE(blur->visualEffectView().effect);
  // The radius is checked on the effect as well as on the wrapper, since the two hold it
  // separately. Comparing optionals turns a missing radius into a failed check instead of a bad
  // access.
  EXPECT_EQ(blur->visualEffectView().effect->blurRadius, std::optional<double>(16));
  EXPECT_EQ(blur->colorTint(), tint);
  EXPECT_DOUBLE_EQ(blur->tintView().alpha(), alpha);
}

TEST(BackgroundHighlightViewTest, TintFollowsAppearanceAndSwitchRebuildsTheBlur) {
  ui::TestApp app;
  app.setRoot(Text("Row").padding().background(BackgroundHighlightView(0.5, 0.1)));
  app.layout();
  auto* light = customBlurIn(app);
  // The first argument is the alpha for light and the second the one for dark; the tint stays
  // white in both.
  expectTintedBlur(light, ui::Color::white(), 0.5);

  app.window().setWindowTraits(traitsWithStyle(ui::UserInterfaceStyle::dark));
  app.layout();
  auto* dark = customBlurIn(app);
  expectTintedBlur(dark, ui::Color::white(), 0.1);
  // Compares addresses only. The old view has been replaced by now, so `light` must not be read
  // through.
  EXPECT_NE(dark, light);
}

TEST(BackgroundHighlightViewTest, ContrastIsThickMaterialInLightWhateverTheAlpha) {
  // Two different alphas must give the same result, as the light form ignores its first argument.
  for (double lightAlpha : {0.04, 0.2}) {
    ui::TestApp app;
    app.setRoot(Text("Prompt").padding().background(BackgroundContrastView(lightAlpha, 0.25)));
    app.layout();
    auto* blur = blurIn(app);
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->effect, (ui::VisualEffect{ui::BlurStyle::systemThickMaterial}));
    EXPECT_FALSE(blur->contentView().backgroundColor());
  }
  ui::TestApp dark({.traits = traitsWithStyle(ui::UserInterfaceStyle::dark)});
  dark.setRoot(Text("Prompt").padding().background(BackgroundContrastView(0.04, 0.25)));
  dark.layout();
  // In dark the variant becomes a tinted blur, with the palette's background colour in place of
  // white and the second argument as alpha.
  expectTintedBlur(customBlurIn(dark), ColorPalette::backgroundUIColor(), 0.25);
}

// Drawn over black, the highlight is the blur of black under its white
// tint: about the tint's alpha in grey, never a light material, and as much
// at its edges as at its centre (the blur reads what lies around it).
TEST(BackgroundHighlightViewTest, DrawnOverBlackItShowsOnlyItsTintUpToItsEdges) {
  // White at alpha a over black gives a grey of 255 * a: about 25 for dark and 127 for light. The
  // tolerance of 12 keeps these two well apart.
  for (const auto& [style, alpha] : {std::pair{ui::UserInterfaceStyle::dark, 0.1}, {ui::UserInterfaceStyle::light, 0.5}}) {
    SCOPED_TRACE(style == ui::UserInterfaceStyle::dark ? "dark" : "light");
    ui::TestApp app({.screen = {100, 100}, .safeArea = {}, .traits = traitsWithStyle(style)});
    app.setRoot(ColorNode(ui::Color::black())
                    .overlay(ColorNode(ui::Color::clear()).background(BackgroundHighlightView(0.5, 0.1)).frame(60, 60))
                    .ignoresSafeArea());
    app.layout();
    const auto file = std::filesystem::temp_directory_path() / "zorb-highlight-over-black.png";
    ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, {.scale = 2}));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The bytes are in memory by now, so removing the file before the next assertion leaves
    // nothing behind if that fails.
    std::filesystem::remove(file);
    auto image = ui::decodeImage(bytes);
    ASSERT_TRUE(image);
    // At scale 2 the 100-point window is 200 pixels wide and the box covers pixels 40 to 159, so
    // 42 and 157 sit two pixels inside its edges.
    const ui::PixelBuffer& pixels = *image->pixels();
    // The box spans points 20 to 80: its centre, and one point inside its edges.
    for (const auto& [x, y] : {std::pair{100, 100}, {42, 100}, {157, 100}, {100, 42}, {100, 157}}) {
      const auto p = pixels.at(x, y);
      EXPECT_NEAR(p[0], 255 * alpha, 12) << x << "," << y;
      // The black layer underneath is opaque, so the result must be too, whatever the tint's
      // alpha.
      EXPECT_EQ(p[3], 255) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace zorb::appui
