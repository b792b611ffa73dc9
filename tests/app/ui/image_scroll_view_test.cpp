/*
 * Checks how the image scroll view controller fits, centres and zooms a picture on a 400 x 800
 * screen. Setting a picture derives the fitting scale from both sizes and centres the result with
 * content insets; later zooms and layout passes work from that state. The last test reaches the
 * same controller through its declarative wrapper, where a state change hands over the new
 * picture.
 */
#include "app/ui/image_scroll_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

ui::Image sizedPicture(double w, double h) { return ui::Image::named("photo", {w, h}); }

// A controller filling a 400 x 800 screen without a safe area.
struct Screen {
  ui::TestApp app{{.screen = {400, 800}, .safeArea = {}}};
  // The controller reads this through a lambda that captures the Screen, so a test can switch it
  // after construction. The Screen has to stay where it is: a copy's controller would still read
  // the first one's gate.
  bool gate = false;
  std::shared_ptr<ImageScrollViewController> controller;
  explicit Screen(std::optional<ui::Image> image) {
    controller = std::make_shared<ImageScrollViewController>(image, [this] { return gate; });
    app.setRoot(controller);
    app.layout();
  }
  ui::EdgeInsets insets() const { return controller->scrollView().contentInset(); }
};

TEST(ImageScrollViewTest, APictureIsFittedCentredAndZoomsNoFurtherThanTwice) {
  Screen screen(std::nullopt);
  screen.controller->setImage(sizedPicture(4000, 3000));
  // The fit is the smaller of 400/4000 = 0.1 and 800/3000 = 0.27. At 0.1 the picture is 300 high,
  // which leaves (800 - 300) / 2 = 250 above and below.
  EXPECT_DOUBLE_EQ(screen.controller->scrollView().zoomScale(), 0.1);
  EXPECT_DOUBLE_EQ(screen.controller->scrollView().minimumZoomScale, 0.1);
  EXPECT_EQ(screen.controller->imageView().frame().size, (ui::Size{400, 300}));
  EXPECT_EQ(screen.insets(), (ui::EdgeInsets{250, 0, 250, 0}));

  std::vector<double> zooms;
  // The insets must already match the new scale when the callback runs. At scale 2 the picture is
  // 6000 high, so the formula goes negative and the inset stops at 0.
  screen.controller->didZoom = [&](double scale) {
    zooms.push_back(scale);
    EXPECT_DOUBLE_EQ(screen.insets().top, std::max(0.0, (800 - 3000 * scale) / 2)) << "insets first";
  };
  screen.controller->scrollView().setZoomScale(3);
  EXPECT_DOUBLE_EQ(screen.controller->scrollView().zoomScale(), 2);
  EXPECT_EQ(screen.controller->imageView().frame().size, (ui::Size{8000, 6000}));
  EXPECT_EQ(zooms, std::vector<double>{2});
}

TEST(ImageScrollViewTest, LayoutReturnsToTheFitAndRecentresOnlyWithTheGateOn) {
  for (bool gate : {false, true}) {
    Screen screen(std::nullopt);
    screen.gate = gate;
    screen.controller->setImage(sizedPicture(4000, 3000));
    screen.app.window().setFrame({0, 0, 400, 900});
    screen.controller->view()->setFrame({0, 0, 400, 900});
    screen.app.layout();
    EXPECT_DOUBLE_EQ(screen.controller->scrollView().zoomScale(), 0.1);
    // Width limits the fit, so the taller view keeps 0.1. With the gate on the inset becomes (900
    // - 300) / 2 = 300; with it off the 250 from before stays.
    EXPECT_DOUBLE_EQ(screen.insets().top, gate ? 300 : 250) << "gate " << gate;
  }
}

TEST(ImageScrollViewTest, ZoomingToAPointCentresItAtTheScale) {
  Screen screen(sizedPicture(4000, 3000));
  screen.controller->setImage(sizedPicture(4000, 3000));
  screen.controller->scrollView().setContentOffset({0, 0});
  // At scale 2 the screen covers 400/2 x 800/2 = 200 x 400 of the picture. The point lies at
  // 200/0.1 = 2000 and 400/0.1 = 4000 in the picture, and half the size taken off gives the origin
  // 1900, 3800.
  EXPECT_EQ(screen.controller->zoomRect({200, 400}, 2), (ui::Rect{1900, 3800, 200, 400}));
  screen.controller->zoomToPoint({200, 400}, 2, false);
  EXPECT_DOUBLE_EQ(screen.controller->scrollView().zoomScale(), 2);
}

TEST(ImageScrollViewTest, ASmallPictureKeepsItsFitAboveTheMaximumAndNoPictureLeavesTheZoom) {
  Screen small(std::nullopt);
  small.controller->setImage(sizedPicture(40, 30));
  // The fit is min(400/40, 800/30) = 10, above the usual maximum of 2, and the fit wins.
  EXPECT_DOUBLE_EQ(small.controller->scrollView().zoomScale(), 10);
  EXPECT_DOUBLE_EQ(small.controller->scrollView().minimumZoomScale, 10);

  Screen empty(std::nullopt);
  EXPECT_FALSE(empty.controller->fitScale());
  EXPECT_DOUBLE_EQ(empty.controller->scrollView().zoomScale(), 1);
}

TEST(ImageScrollViewTest, TheDeclarativeWrapperHandsANewPictureOverWithoutResizing) {
  ui::TestApp app({.screen = {400, 800}, .safeArea = {}});
  ui::State<std::optional<ui::Image>> shown;
  app.setRoot(ui::nodes::Component([&](ui::BuildContext& ctx) {
    shown = ctx.state<std::optional<ui::Image>>(sizedPicture(4000, 3000));
    return ImageScrollView(shown.get());
  }));
  app.advance(0.1);
  auto* container = app.find(ui::byType("ControllerContainerView"));
  ASSERT_NE(container, nullptr);
  auto& controller = static_cast<ImageScrollViewController&>(
      *static_cast<ui::ControllerContainerView*>(container)->controller());
  // The controller is looked up once and read again after the change, so the container has to keep
  // the same one. The image view's bounds stay at the first picture's size although the new
  // picture is much smaller.
  const ui::Size before = controller.imageView().bounds().size;
  shown.set(sizedPicture(100, 100));
  app.advance(0.1);
  EXPECT_EQ(controller.image(), sizedPicture(100, 100));
  EXPECT_EQ(controller.imageView().bounds().size, before);
}

}  // namespace
}  // namespace zorb::appui
