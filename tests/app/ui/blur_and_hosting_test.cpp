/*
 * Checks a blur view, a light/dark overlay effect, icon lookup and a hosting controller by putting
 * them in a simulated app window and reading the resulting view tree. Direct tests call the
 * setters and compare view identity, while hosted tests set a root, advance the app's clock and
 * then search for views by type or identifier. Lookups made before the clock has moved may see an
 * older tree, so the order is set, advance, find.
 */
#include <gtest/gtest.h>

#include "app/ui/blur_and_overlay.h"
#include "app/ui/custom_blur_effect_view.h"
#include "app/ui/ignores_keyboard_hosting_controller.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(CustomBlurEffectViewTest, ANewRadiusReplacesTheEffectViewWhileATintOnlyRecolours) {
  CustomBlurEffectView blur(std::nullopt, 7, 0.1);
  blur.setFrame({0, 0, 120, 80});
  // Without a tint the alpha of 0.1 has nothing to colour, so the background is absent rather than
  // a transparent colour.
  EXPECT_FALSE(blur.tintView().backgroundColor()) << "no tint: cleared";
  EXPECT_EQ(blur.visualEffectView().effect->blurRadius, 7);
  // The address is kept so that later checks can tell a view changed in place from one that was
  // swapped.
  ui::VisualEffectView* before = &blur.visualEffectView();
  blur.setColorTintAlpha(0.5);
  blur.setColorTint(ui::Color::black());
  EXPECT_EQ(&blur.visualEffectView(), before);
  EXPECT_EQ(blur.tintView().backgroundColor(), ui::Color::black());
  EXPECT_DOUBLE_EQ(blur.tintView().alpha(), 0.5);

  // Unlike the tint setters, this one swaps the effect view, so frame, resizing mask and tint must
  // all be carried to the new one. Code that holds a reference from visualEffectView() has to
  // fetch it again after this call.
  blur.setBlurRadius(20);
  ui::VisualEffectView& after = blur.visualEffectView();
  EXPECT_NE(&after, before);
  EXPECT_EQ(blur.subviews().size(), 1u) << "the old effect view left";
  EXPECT_EQ(after.frame(), (ui::Rect{0, 0, 120, 80}));
  EXPECT_EQ(after.autoresizingMask(), ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  EXPECT_EQ(after.effect->blurRadius, 20);
  EXPECT_EQ(blur.tintView().backgroundColor(), ui::Color::black()) << "the tint carries over";
}

TEST(CustomBlurEffectViewTest, TheRepresentableKeepsTheViewItMadeFirst) {
  ui::TestApp app;
  ui::State<double> radius;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    // The state handle is copied out of the build function so that the test can change the radius
    // from outside, which makes the component build again.
    radius = ctx.state<double>(16);
    return CustomBlurEffectViewRepresentable(radius.get(), ui::Color::white(), 0.1).frame(100, 40);
  }));
  app.advance(0.1);
  auto* blur = static_cast<CustomBlurEffectView*>(app.find(ui::byType("CustomBlurEffectView")));
  ASSERT_NE(blur, nullptr);
  radius.set(30);
  app.advance(0.1);
  EXPECT_EQ(app.find(ui::byType("CustomBlurEffectView")), blur);
  // The second build passes 30, yet the view still reports the 16 it was made with: later values
  // do not reach an existing view.
  EXPECT_EQ(blur->blurRadius(), 16);
}

TEST(BlurAndOverlayTest, TheOverlayIsDrawnInLightAndCutOutInDark) {
  for (bool dark : {false, true}) {
    ui::TraitCollection traits;
    traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
    ui::TestApp app({.traits = traits});
    app.setRoot(OverlayInLightCutHoleInDark(Circle().fill(ui::Color::white()).frame(44, 44),
                                            ColorNode(ui::Color::black()).frame(16, 16).accessibilityIdentifier("icon")));
    app.advance(0.1);
    // In dark the icon lives only in the mask, drawn as a hole.
    const ui::View* icon = app.find(ui::byId("icon"));
    // Views inside a layer mask are not found by a plain search from the window, so each mask is
    // searched as a root of its own.
    for (const ui::View* v : app.findAll([](const ui::View& v) { return v.layer().mask != nullptr; })) {
      if (!icon) icon = app.find(ui::byId("icon"), v->layer().mask.get());
    }
    ASSERT_NE(icon, nullptr);
    bool cut = false;
    // The blend mode may sit on the icon or on an ancestor, so the walk starts at the icon itself
    // and goes up until there is no superview.
    for (const ui::View* v = icon; v; v = v->superview()) {
      if (auto* nv = dynamic_cast<const ui::NodeView*>(v); nv && nv->blendMode == ui::BlendMode::destinationOut) cut = true;
    }
    EXPECT_EQ(cut, dark);
    EXPECT_EQ(app.isVisible(*icon), !dark);
  }
}

TEST(BlurAndOverlayTest, IconsAreTemplatesAndUnknownNamesGiveAnEmptyImage) {
  // The first lookup serves system symbols and the second serves named assets. Both answer nullopt
  // for a name they don't know.
  ImageCatalogue catalogue{[](const std::string& n) -> std::optional<ui::Image> {
                             if (n == "mic.fill") return ui::Image::systemNamed(n);
                             return std::nullopt;
                           },
                           [](const std::string& n) -> std::optional<ui::Image> {
                             if (n == "voice-wave") return ui::Image::named(n, {24, 24});
                             return std::nullopt;
                           }};
  EXPECT_TRUE(IconName::image("voice-wave").image(catalogue).isTemplate());
  EXPECT_TRUE(IconName::system("mic.fill").image(catalogue).isTemplate());
  EXPECT_TRUE(IconName::system("voice-wave").image(catalogue).isEmpty()) << "symbols and assets are apart";
  EXPECT_TRUE(IconName::image("nope").image(catalogue).isEmpty());
}

TEST(IgnoresKeyboardHostingControllerTest, OnlyTheFlagKeepsTheContentUnderTheKeyboard) {
  for (bool ignores : {false, true}) {
    ui::TestApp app;
    auto controller = std::make_shared<IgnoresKeyboardHostingController>(
        ColorNode(ui::Color::white()).accessibilityIdentifier("content"), ignores);
    app.setRoot(controller);
    app.layout();
    app.window().showKeyboard(336);
    app.advance(0.5);
    // Without the flag the content ends at 508, above the keyboard. With it the content ends at
    // 810, which is 302 points lower and therefore behind the keyboard.
    EXPECT_DOUBLE_EQ(app.frameInWindow(*app.find(ui::byId("content"))).maxY(), ignores ? 810 : 508);
  }
}

}  // namespace
}  // namespace zorb::appui
