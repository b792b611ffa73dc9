/*
 * Exercises helpers for views and view controllers: edge pinning, searches through the hierarchy,
 * child swaps, size and visibility reports, alignment, the toolbar dismiss button, scroll
 * defaults, masks and random colours. Most tests set a root on a TestApp, run layout or advance
 * its time, and then inspect the resulting views or the values a callback collected. Reports may
 * wait for a later turn of the loop, so time has to be advanced before they are checked. Where
 * content must change during a test, the builder hands its state object out to a local variable
 * that the test then sets.
 */
#include "app/ui/view_utilities.h"

#include <gtest/gtest.h>

#include "app/ui/view_controller_utilities.h"
#include "platform/ui/declarative/node_view.h"
#include "platform/ui/declarative/system_version.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"

namespace zorb::appui {
namespace {

using namespace ui::nodes;

TEST(ViewUtilitiesTest, PinningFollowsTheSuperviewAndWithoutOneChangesNothing) {
  auto loose = ui::View::make({1, 2, 3, 4});
  pinToSuperviewEdges(*loose);
  // With no superview there is nothing to pin to. The autoresizing flag has to stay on as well, or
  // the view would lose its frame-based placement and gain no constraints in return.
  EXPECT_TRUE(loose->translatesAutoresizingMaskIntoConstraints());
  EXPECT_TRUE(loose->constraints().empty());

  ui::TestApp app;
  auto root = std::make_shared<ui::ViewController>();
  app.setRoot(root);
  auto child = ui::View::make({1, 2, 3, 4});
  root->view()->addSubview(child);
  pinToSuperviewEdges(*child);
  // The pinned frame appears once layout has run. Until then the child may still have the frame it
  // was made with.
  app.layout();
  EXPECT_EQ(child->frame(), root->view()->bounds());
}

TEST(ViewUtilitiesTest, TheFirstResponderIsFoundDepthFirst) {
  ui::TestApp app;
  auto root = std::make_shared<ui::ViewController>();
  app.setRoot(root);
  auto branch = ui::View::make();
  auto deep = std::make_shared<ui::TextField>();
  // The field that takes focus sits one level below branch, so looking at the root's direct
  // children alone would miss it.
  branch->addSubview(deep);
  auto later = std::make_shared<ui::TextField>();
  root->view()->addSubview(branch);
  root->view()->addSubview(later);
  EXPECT_EQ(findFirstResponder(*root->view()), nullptr);
  ASSERT_TRUE(deep->becomeFirstResponder());
  EXPECT_EQ(findFirstResponder(*root->view()), deep.get());
}

// A view controller that reports whatever class name it is given. This lets the search by class
// name be tested without building the real screens.
class Named : public ui::ViewController {
 public:
  explicit Named(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }

 private:
  std::string name_;
};

TEST(ViewUtilitiesTest, TheTopMostSearchFollowsOnlyImageGenerationScreens) {
  ui::TestApp app;
  auto root = std::make_shared<ui::ViewController>();
  app.setRoot(root);
  auto lightbox = std::make_shared<Named>("LumoraLightboxViewController");
  root->present(lightbox, false);
  EXPECT_EQ(&topMostViewControllerInLumoraStack(*root), lightbox.get());
  lightbox->dismiss(false);
  // Gives the dismissal time to finish, so that root is free to present the next controller.
  app.advance(1);
  // A presented controller whose name does not belong to the followed screens ends the search, and
  // root itself is returned.
  root->present(std::make_shared<Named>("SettingsViewController"), false);
  EXPECT_EQ(&topMostViewControllerInLumoraStack(*root), root.get());
}

TEST(ViewUtilitiesTest, AChildSwapCompletesOnlyWhenTheTransitionFinished) {
  ui::TestApp app;
  auto parent = std::make_shared<ui::ViewController>();
  app.setRoot(parent);
  auto from = std::make_shared<ui::ViewController>();
  auto to = std::make_shared<ui::ViewController>();
  // Both children and both views are attached at once, the state in the middle of a transition.
  parent->addChild(from);
  parent->view()->addSubview(from->viewShared());
  parent->addChild(to);
  parent->view()->addSubview(to->viewShared());
  // A transition that did not finish leaves both children in place. The second call, with true,
  // detaches the outgoing controller and also takes its view out of the hierarchy.
  removeChildViewController(false, *from, *to, *parent);
  EXPECT_EQ(parent->children().size(), 2u);
  removeChildViewController(true, *from, *to, *parent);
  EXPECT_EQ(parent->children().size(), 1u);
  EXPECT_EQ(from->view()->superview(), nullptr);
}

TEST(ViewUtilitiesTest, TheInstantSizeReaderReportsEachDistinctSizeOnceOnALaterTurn) {
  ui::TestApp app;
  std::vector<ui::Size> sizes;
  ui::State<double> width;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    width = ctx.state<double>(100);
    return instantSizeReader(ColorNode(ui::Color::white()).frame(width.get(), 50),
                             [&](ui::Size s) { sizes.push_back(s); });
  }));
  app.advance(0.1);
  // Forces another layout at the same size, which must not add a second report.
  app.window().setNeedsLayout();
  app.advance(0.1);
  // 100 is reported again after 80 because a size is compared with the last one reported, not with
  // every size seen so far. The expected list therefore holds it twice.
  for (double w : {80.0, 100.0}) {
    width.set(w);
    app.advance(0.1);
  }
  EXPECT_EQ(sizes, (std::vector<ui::Size>{{100, 50}, {80, 50}, {100, 50}}));
}

TEST(ViewUtilitiesTest, AnInstantSizeReaderGoneBeforeTheNextTurnReportsNothing) {
  ui::TestApp app;
  int reports = 0;
  ui::State<bool> shown;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    shown = ctx.state<bool>(true);
    if (!shown.get()) return ColorNode(ui::Color::white());
    return instantSizeReader(ColorNode(ui::Color::white()).frame(100, 50), [&](ui::Size) { ++reports; });
  }));
  app.layout();  // measured: the report waits for the next turn
  // Replaces the reader with a plain colour while its report is still queued. The callback must
  // not run for a view that has gone.
  shown.set(false);
  app.layout();
  app.advance(0.1);
  EXPECT_EQ(reports, 0);
}

TEST(ViewUtilitiesTest, VisibilityIsReportedOnlyWhenItChanges) {
  ui::TestApp app;
  std::vector<bool> seen;
  ui::State<double> offset;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    offset = ctx.state<double>(2000);
    // The offset is applied outside the watched node, so changing it moves that node on and off
    // the screen without altering its size.
    return onVisibilityChange(ColorNode(ui::Color::white()).frame(50, 50), [&](bool v) { seen.push_back(v); })
        .offset(0, offset.get());
  }));
  app.advance(0.1);
  EXPECT_TRUE(seen.empty()) << "first laid out off screen: nothing";
  // Moving to 0 brings the view on screen and reports true, 10 keeps it visible and reports
  // nothing, and 2000 takes it off again and reports false.
  for (double y : {0.0, 10.0, 2000.0}) {
    offset.set(y);
    app.advance(0.1);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ViewUtilitiesTest, TwoSidedAlignmentPutsEachChildsOwnPointOnTheCommonPoint) {
  ui::TestApp app;
  app.setRoot(TwoSidedStack({{ColorNode(ui::Color::white()).frame(100, 60).accessibilityIdentifier("big"),
                              ui::Alignment::center()},
                             {ColorNode(ui::Color::black()).frame(20, 20).accessibilityIdentifier("small"),
                              ui::Alignment::bottomLeading()}}));
  app.advance(0.1);
  ui::Rect big = app.frameInWindow(*app.find(ui::byId("big")));
  ui::Rect small = app.frameInWindow(*app.find(ui::byId("small")));
  // The big child puts its centre on the common point and the small one its bottom leading corner.
  // The small square therefore sits up and to the trailing side of the big one's centre.
  EXPECT_DOUBLE_EQ(small.minX(), big.midX());
  EXPECT_DOUBLE_EQ(small.maxY(), big.midY());
}

TEST(ViewUtilitiesTest, TheDismissButtonRunsTheExtraActionBeforeDismissingAndShowsTheSystemCrossFrom26) {
  // One version on each side of the change at 26. Each pass builds its own app and step list, so
  // nothing carries over.
  for (int major : {17, 26}) {
    ui::TestApp app;
    std::vector<std::string> steps;
    app.setRoot(toolbarDismissButton(Text("Sheet").frame(300, 300), ToolbarPlacement::primaryAction, true,
                                     [&] { steps.push_back("extra"); })
                    .environment(PresentationEnvironment::dismiss(), std::function<void()>([&] { steps.push_back("dismiss"); }))
                    .environment(ui::SystemVersion::key(), ui::SystemVersion{major}));
    app.advance(0.1);
    ui::View* button =
        app.find(ui::byId(major >= 26 ? "toolbarDismissButton.close" : "toolbarDismissButton.cancel"));
    ASSERT_NE(button, nullptr) << "the close role from 26, the cancel role before";
    EXPECT_NE(app.find(ui::byAccessibilityLabel("Close")), nullptr);
    // Searches inside the button alone, so a shape elsewhere on the screen does not count.
    EXPECT_EQ(app.find(ui::byType("Shape"), button) != nullptr, major < 26) << "the disc before 26";
    app.tap(*button);
    EXPECT_EQ(steps, (std::vector<std::string>{"extra", "dismiss"}));
  }
}

TEST(ViewUtilitiesTest, AfterTheAppsDefaultsScrollViewsPassTouchesAtOnce) {
  installAppScrollViewDefaults();
  // The scroll view takes the shared default when it is constructed, so it has to be made after
  // the defaults are installed.
  ui::ScrollView made;
  // Puts the process-wide default back to true for later tests. The view already made keeps its
  // own value.
  ui::ScrollView::defaultDelaysContentTouches() = true;
  EXPECT_FALSE(made.delaysContentTouches);
}

TEST(ViewUtilitiesTest, AReverseMaskCutsItsShapeOutAndKeepsContentWithinTheOutset) {
  ui::TestApp app;
  // The stack is 100 points wide, so its edge lies 50 from the centre and the outset reaches 62.
  // The near square spans 50 to 60 and stays inside; the far one spans 75 to 85 and is cut away.
  app.setRoot(reverseMask(ZStack({ColorNode(ui::Color::white()).frame(100, 100),
                                  ColorNode(ui::Color::black()).accessibilityIdentifier("near").frame(10, 10).offset(55, 0),
                                  ColorNode(ui::Color::black()).accessibilityIdentifier("far").frame(10, 10).offset(80, 0)}),
                          ui::Alignment::topTrailing(), 12, Circle().frame(20, 20).accessibilityIdentifier("hole")));
  app.advance(0.1);
  EXPECT_TRUE(app.isVisible(*app.find(ui::byId("near")))) << "5 points out, inside the 12-point outset";
  EXPECT_FALSE(app.isVisible(*app.find(ui::byId("far"))));
  const ui::View* masked = app.findAll([](const ui::View& v) { return v.layer().mask != nullptr; }).at(0);
  // The hole belongs to the mask's own tree, so the search starts from the mask view.
  const ui::View* hole = app.find(ui::byId("hole"), masked->layer().mask.get());
  ASSERT_NE(hole, nullptr);
  bool cut = false;
  // The blend mode may sit on a wrapper around the circle and not on the circle itself, so the
  // walk goes up through its superviews. Drawing with destinationOut erases what lies beneath,
  // which is what makes the hole.
  for (const ui::View* v = hole; v; v = v->superview()) {
    if (auto* nv = dynamic_cast<const ui::NodeView*>(v); nv && nv->blendMode == ui::BlendMode::destinationOut) cut = true;
  }
  EXPECT_TRUE(cut);
}

TEST(ViewUtilitiesTest, RandomColoursAreOpaqueAndVary) {
  // Two separate draws are compared to show that the colour is not a constant.
  ui::Color a = randomColor(), b = randomColor();
  EXPECT_DOUBLE_EQ(a.alpha(), 1);
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace zorb::appui
