// Pass-through hosting, the one-edge clipping scroll view and the scroll mask.
#include <gtest/gtest.h>

#include "app/ui/one_edge_clip_scroll_view.h"
#include "app/ui/passthrough_hosting_controller.h"
#include "app/ui/scroll_mask_view.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/button.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

// A screen with a full-screen button beneath a pass-through overlay.
struct Overlaid {
  ui::TestApp app;
  int beneath = 0, marked = 0;
  // Assigned inside the component closure below, so a test can set these two states only once the
  // overlay has been built, which the constructor sees to.
  ui::State<bool> active;
  ui::State<bool> shown;
  std::shared_ptr<PassthroughHostingViewController> overlay;

  Overlaid() {
    auto screen = std::make_shared<ui::ViewController>();
    app.setRoot(screen);
    auto under = std::make_shared<ui::Button>();
    under->setFrame(screen->view()->bounds());
    under->addAction(ui::ControlEvent::touchUpInside, [this](ui::Control&) { ++beneath; });
    screen->view()->addSubview(under);
    // The closures here capture this, so an Overlaid has to stay at the address where it was
    // constructed.
    overlay = std::make_shared<PassthroughHostingViewController>(Component([this](ui::BuildContext& ctx) {
      active = ctx.state<bool>(true);
      shown = ctx.state<bool>(true);
      ui::Node toggle = passthroughAllowHitTest(
          Button(Text("Toggle").frame(100, 50), [this] { ++marked; }).accessibilityIdentifier("toggle"), "VideoToggle",
          active.get());
      // Clearing shown takes the button out of the tree altogether, while clearing active leaves
      // it drawn and only withdraws its claim on touches. The tests need both ways of losing the
      // area.
      return VStack({Spacer(), shown.get() ? toggle : EmptyNode(), Spacer()});
    }));
    screen->addChild(overlay);
    screen->view()->addSubview(overlay->viewShared());
    overlay->view()->setFrame(screen->view()->bounds());
    // Comes last, when the overlay's view is already in the hierarchy and has its full-screen
    // frame.
    overlay->didMoveToParent(screen.get());
    app.advance(0.1);
  }
  // Dereferences the search result unchecked, so call it only while the toggle is on screen.
  ui::Rect toggleFrame() { return app.frameInWindow(*app.find(ui::byId("toggle"))); }
};

TEST(PassthroughHostingTest, OnlyTheActiveMarkedAreaCatchesTouchesEverythingElseFallsThrough) {
  Overlaid o;
  ui::Rect f = o.toggleFrame();
  o.app.tap({f.midX(), f.midY()});
  EXPECT_EQ(o.marked, 1);
  // One point right of the button and then a corner over the spacer: both are inside the overlay's
  // frame but outside the marked area, so both taps reach the button beneath.
  o.app.tap({f.maxX() + 1, f.midY()});
  o.app.tap({10, 10});
  EXPECT_EQ(o.beneath, 2);
  // The overlay fills the screen from its origin, so the area it measured equals the button's
  // frame in the window.
  EXPECT_EQ(o.overlay->passthroughHostingViewModel()->passthroughAllowHitTest.at("VideoToggle"), f);

  o.active.set(false);
  o.app.advance(0.1);
  o.app.tap({f.midX(), f.midY()});
  EXPECT_EQ(o.beneath, 3) << "inactive: the area is gone at once";
  o.active.set(true);
  o.app.advance(0.1);
  o.app.tap({f.midX(), f.midY()});
  EXPECT_EQ(o.marked, 2) << "restored from the last measured frame";

  o.shown.set(false);
  o.app.advance(0.1);
  EXPECT_TRUE(o.overlay->passthroughHostingViewModel()->passthroughAllowHitTest.empty()) << "off screen";
}

TEST(PassthroughHostingTest, EachControllerHasItsOwnCoordinateSpace) {
  PassthroughHostingViewController a(Text("a")), b(Text("b"));
  EXPECT_NE(a.passthroughHostingViewModel()->coordinateSpace, b.passthroughHostingViewModel()->coordinateSpace);
}

TEST(OneEdgeClipScrollViewTest, ContentOverflowsOnlyTheOpenEdgeUpToTheOvershoot) {
  ui::TestApp app;
  auto screen = std::make_shared<ui::ViewController>();
  app.setRoot(screen);
  auto scroll = std::make_shared<OneEdgeClipScrollView>(ui::Rect{20, 200, 300, 200});
  screen->view()->addSubview(scroll);
  // These frames are in the scroll view's coordinates, where the visible box runs from 0 to 300
  // across and 0 to 200 down. No edge has been chosen yet, so the first checks pin the default:
  // open at the bottom, closed at the top.
  auto below = ui::View::make({0, 200, 50, 100});   // hangs 100 below
  auto above = ui::View::make({60, -51, 50, 50});   // ends 1 above the top
  auto wide = ui::View::make({250, 0, 1000, 50});   // runs far to the right
  for (auto& v : {below, above, wide}) scroll->addSubview(v);
  app.layout();
  // The cut comes from a mask layer. Clipping to bounds as well would hide the overhang at the
  // open edge.
  EXPECT_FALSE(scroll->clipsToBounds());
  EXPECT_TRUE(app.isVisible(*below));
  EXPECT_FALSE(app.isVisible(*above));

  scroll->clipEdge = OneEdgeClipScrollView::Edge::right;
  // The mask is rebuilt during layout, so assigning clipEdge changes nothing on screen until
  // setNeedsLayout and a layout pass have followed.
  EXPECT_TRUE(app.isVisible(*below)) << "a new edge waits for the next layout";
  scroll->setNeedsLayout();
  app.layout();
  EXPECT_FALSE(app.isVisible(*below));
  // The mask ends at 1174, short of the wide view's right end at 250 + 1000 = 1250, so its reach
  // does not follow the content.
  EXPECT_DOUBLE_EQ(scroll->maskLayer->frame().maxX(), 300 + 874);

  scroll->clipEdge = OneEdgeClipScrollView::Edge::none;
  scroll->setNeedsLayout();
  app.layout();
  // With none the mask is removed, so nothing is cut at any side: even the view above the top
  // shows.
  EXPECT_EQ(scroll->layer().mask, nullptr);
  EXPECT_TRUE(app.isVisible(*above));
}

TEST(ScrollMaskViewTest, TheBandFollowsTheSafeAreaAndTheKeyboard) {
  static const struct {
    bool adjust;
    double safe;
    bool presented;
    double extra;
    double band;
  } cases[] = {
      {false, 34, false, 0, 88}, {false, 34, true, 300, 54}, {true, 34, true, 300, 354},
      {true, 34, false, 300, 88}, {true, 34, true, 0, 88},
  };
  // The base height is 54. Without a keyboard the safe area is added, 54 + 34 = 88, whatever the
  // extra inset. With a keyboard and adjusting on, a positive extra replaces the safe area, 54 +
  // 300 = 354, but an extra of 0 leaves it at 88. With adjusting off, the keyboard leaves the bare
  // 54.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(scrollMaskBandHeight(c.adjust, 54, c.safe, c.presented, c.extra), c.band)
        << c.adjust << " " << c.presented << " " << c.extra;
  }

  runtime::CurrentValueSubject<std::optional<ui::EdgeInsets>> insets{ui::EdgeInsets{47, 0, 34, 0}};
  runtime::CurrentValueSubject<bool> other{false}, observed{false};
  runtime::CurrentValueSubject<double> extra{0};
  auto sources = std::make_shared<ScrollMaskSources>(ScrollMaskSources{insets, other, observed, extra});
  ui::TestApp app;
  app.setRoot(ScrollMaskView(true, 54, 32, [] { return ColorNode(ui::Color::white()); }).environmentObject(sources));
  app.advance(0.1);
  // The band lives in the tree of a mask, so the lambda finds the first masked view and searches
  // from its mask. It looks again on each call, and needs at least one masked view to exist.
  auto band = [&] { return app.find(ui::byId("scrollMask.band"), app.findAll([](const ui::View& v) {
                                      return v.layer().mask != nullptr;
                                    })[0]->layer().mask.get())->bounds().height(); };
  EXPECT_DOUBLE_EQ(band(), 88);
  extra.send(300);
  observed.send(true);
  app.advance(0.1);
  EXPECT_DOUBLE_EQ(band(), 354);
  // The extra inset still holds 300 here, so the return to 88 is due to the keyboard flag alone.
  observed.send(false);
  app.advance(0.1);
  EXPECT_DOUBLE_EQ(band(), 88) << "hidden keyboard: back to the safe area, extra inset or not";
}

}  // namespace
}  // namespace zorb::appui
