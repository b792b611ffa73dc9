/*
 * Checks the padding under the image controls twice: as a plain function of device idiom and
 * safe-area insets, then as laid out in a running test app. In the hosted test the controls report
 * their touch area and size back through the toolbar view model. The displayed-image subject,
 * handed over by address, drives the blur in the other direction.
 */
#include "app/input/toolbar/toolbar_image_controls.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::input {
namespace {

using namespace ui::nodes;
using ui::byId;

// A bottom inset above zero costs 2 points of padding on either idiom: 26 against 28 on a pad, 10
// against 12 on a phone. Missing insets count as a zero bottom, so they give 12.
TEST(ToolbarBottomPaddingTest, PadPhoneAndMissingHomeIndicator) {
  static const struct {
    ui::UserInterfaceIdiom idiom;
    std::optional<ui::EdgeInsets> insets;
    double padding;
  } cases[] = {
      {ui::UserInterfaceIdiom::pad, ui::EdgeInsets{24, 0, 20, 0}, 26},
      {ui::UserInterfaceIdiom::pad, ui::EdgeInsets{24, 0, 0, 0}, 28},
      {ui::UserInterfaceIdiom::phone, ui::EdgeInsets{47, 0, 34, 0}, 10},
      {ui::UserInterfaceIdiom::phone, ui::EdgeInsets{20, 0, 0, 0}, 12},
      {ui::UserInterfaceIdiom::phone, std::nullopt, 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolbarBottomPadding(c.idiom, c.insets), c.padding) << c.padding;
  }
}

TEST(ToolbarImageControlsTest, HostsTheBarAboveThePaddingAndReportsItsAreaAndSize) {
  auto toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  runtime::CurrentValueSubject<std::optional<imagegen::LumoraImage>> shown{std::nullopt};
  std::optional<ui::Size> reported;
  auto sub = toolbar->toolbarImageControlsSize.sink([&](const std::optional<ui::Size>& s) { reported = s; });
  ui::TestApp app;
  app.setRoot(VStack({Spacer(), ToolbarImageControls({.toolbar = toolbar,
                                                      .makeInputView = [] { return ColorNode(ui::Color::white()).frame(300, 60).accessibilityIdentifier("bar"); },
                                                      .currentLightboxDisplayedImage = &shown,
                                                      .safeAreaInsets = [] { return std::optional(ui::EdgeInsets{47, 0, 34, 0}); }})}));
  app.advance(1);
  const ui::Rect bar = app.frameInWindow(*app.find(byId("bar")));
  const ui::Rect controls = app.frameInWindow(*app.find(byId("toolbarImageControls")));
  // 10 is the table's phone value for a 34 point bottom inset.
  EXPECT_NEAR(controls.maxY() - bar.maxY(), 10, 0.5);
  ASSERT_TRUE(toolbar->toolbarAllowHitTest.contains("ImageToolbarInputView"));
  EXPECT_NEAR(toolbar->toolbarAllowHitTest["ImageToolbarInputView"].height(), controls.height(), 0.5);
  ASSERT_TRUE(reported);
  // The bar's 60 points plus 10 of padding make 70.
  EXPECT_NEAR(reported->height, 70, 0.5);

  // The blur goes while the viewer shows an uploaded picture, not a generated one.
  auto blurShown = [&] { return app.isVisible(*app.find(byId("toolbarImageControls.blur"))); };
  EXPECT_TRUE(blurShown());
  imagegen::LumoraImage uploaded;
  uploaded.overrideIsUserUploaded = true;
  shown.send(uploaded);
  app.advance(1);
  // The lookup is dereferenced, so the blur must stay in the tree while it is invisible.
  EXPECT_FALSE(blurShown());
  imagegen::LumoraImage generated;
  generated.overrideIsUserUploaded = false;
  shown.send(generated);
  app.advance(1);
  EXPECT_TRUE(blurShown());
}

}  // namespace
}  // namespace zorb::input
