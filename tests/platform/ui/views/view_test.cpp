/*
 * Exercises the view tree through its public calls: geometry, layout passes, hit testing, safe
 * areas, traits, change journals, lifetimes and the UI thread check. Where the order or the number
 * of callbacks matters, views append to a log vector shared by the test. Such a test typically
 * settles the tree with layoutIfNeeded, clears the log, makes a change and compares what was
 * written since. Some tables build new views for every row, while others run their rows on the
 * same views, so that a row starts from what the rows before it left. Tests with a window declare
 * its ManualTimeline first, so the clock is destroyed after the window.
 */
#include "platform/ui/views/view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/check.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/layout_guide.h"
#include "platform/ui/views/ui_thread.h"
#include "platform/ui/views/view_change_journal.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

// Turns callbacks into log entries: the bare name for a layout, "name:safe" for a safe area change
// and "name:traits" for a trait change. Several views write to one log, so its order is the order
// of the calls across the tree. The log is not owned.
class RecordingView : public View {
 public:
  RecordingView(std::string name, std::vector<std::string>* log, const Rect& f = {})
      : View(f), name_(std::move(name)), log_(log) {}
  // The name is written before the hook runs, so whatever the hook sets off is logged after this
  // view's own entry.
  void layoutSubviews() override {
    log_->push_back(name_);
    if (onLayout) onLayout();
  }
  void safeAreaInsetsDidChange() override { log_->push_back(name_ + ":safe"); }
  void traitCollectionDidChange(const TraitCollection&) override { log_->push_back(name_ + ":traits"); }
  // Optional hook for a test that changes the tree in the middle of a pass; when empty, the layout
  // is just logged.
  std::function<void()> onLayout;

 private:
  std::string name_;
  std::vector<std::string>* log_;
};

// The frame is derived from centre, anchor, bounds size and transform. Here the centre is (10 +
// 100 / 2, 20 + 50 / 2) = (60, 45).
TEST(ViewTest, FrameFollowsCentreAnchorAndTransform) {
  auto v = View::make({10, 20, 100, 50});
  EXPECT_EQ(v->center(), (Point{60, 45}));
  // Doubling about the centre gives 200 by 100, so the origin is (60 - 100, 45 - 50) = (-40, -5).
  // The bounds do not take part in the transform and stay as they were.
  v->setTransform(AffineTransform::scale(2, 2));
  EXPECT_EQ(v->frame(), (Rect{-40, -5, 200, 100}));
  EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 50}));
  v->setTransform(AffineTransform::identity());
  // With the anchor at the top left corner, the unchanged centre (60, 45) is where that corner
  // sits, so it becomes the frame's origin. The transform was reset first so that the anchor's
  // effect is seen alone.
  v->setAnchorPoint({0, 0});
  EXPECT_EQ(v->frame(), (Rect{60, 45, 100, 50}));  // centre kept, frame moves
}

// The views are new and have not been laid out, so the first pass reaches all four. The later
// passes show that a laid out tree costs nothing until a view is marked again.
TEST(ViewTest, LayoutPassRunsParentsBeforeChildrenAndOnlyWhereNeeded) {
  std::vector<std::string> log;
  auto root = std::make_shared<RecordingView>("root", &log, Rect{0, 0, 300, 300});
  auto a = std::make_shared<RecordingView>("a", &log, Rect{0, 0, 100, 100});
  auto a1 = std::make_shared<RecordingView>("a1", &log, Rect{0, 0, 10, 10});
  auto b = std::make_shared<RecordingView>("b", &log, Rect{0, 100, 100, 100});
  root->addSubview(a);
  a->addSubview(a1);
  root->addSubview(b);
  // The root resizes `a` while it lays out: `a` must then lay out in the same pass.
  root->onLayout = [&] { a->setFrame({0, 0, 150, 100}); };
  a1->layoutIfNeeded();  // climbs to the outermost view that needs layout
  // `a` appears once although the root resized it during the pass, and its subtree is finished
  // before its sibling `b` starts.
  EXPECT_EQ(log, (std::vector<std::string>{"root", "a", "a1", "b"}));

  log.clear();
  root->layoutIfNeeded();
  EXPECT_TRUE(log.empty());

  // Marked in the opposite order to the tree, to show that the walk follows the hierarchy and not
  // the order of marking. Neither `root` nor `a` is logged: a marked descendant makes the pass go
  // through them without laying them out again.
  b->setNeedsLayout();
  a1->setNeedsLayout();
  root->layoutIfNeeded();
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b"}));
}

// A new text, font or line limit lays out the label and its superview,
// which may size it by its intrinsic size; a label sized from outside (by
// an owner that measures and places it) marks neither, and the next pass
// has nothing to do.
TEST(ViewTest, ALabelsNewTextLaysOutItsSuperviewUnlessSizedFromOutside) {
  // The expected log names just the root because a Label does not write to it; the label's own
  // state is read through needsLayout().
  const struct {
    bool sizedFromOutside;
    std::vector<std::string> laidOut;
  } cases[] = {{false, {"root"}}, {true, {}}};
  // Every change runs on a new root and label, so that a mark left by one cannot hide that another
  // makes none.
  const std::vector<std::function<void(Label&)>> changes = {
      [](Label& l) { l.setText("Another text"); },
      [](Label& l) { l.setFont(Font::systemFont(30)); },
      [](Label& l) { l.setNumberOfLines(0); },
  };
  for (const auto& c : cases) {
    for (std::size_t i = 0; i < changes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "sized from outside: " << c.sizedFromOutside << ", change " << i);
      std::vector<std::string> log;
      auto root = std::make_shared<RecordingView>("root", &log, Rect{0, 0, 300, 300});
      auto label = std::make_shared<Label>(Rect{0, 0, 100, 20});
      label->setText("Text");
      // Set before the label joins the root and before the first pass, so that the change under
      // test is the first thing to happen after the tree has settled.
      label->setSizedFromOutside(c.sizedFromOutside);
      root->addSubview(label);
      // Uses up the marks left by building the tree; without this pass the root would be laid out
      // whatever the change did.
      root->layoutIfNeeded();
      log.clear();
      changes[i](*label);
      EXPECT_EQ(label->needsLayout(), !c.sizedFromOutside);
      root->layoutIfNeeded();
      EXPECT_EQ(log, c.laidOut);
    }
  }
}

// A pass walks the subviews as they were when it reached them: one removed
// by a sibling's layout is passed by and stays alive until the walk is
// done, one added or moved waits for the next pass.
TEST(ViewTest, SubviewsChangedWhileASiblingLaysOutAreWalkedAsTheyWere) {
  std::vector<std::string> log;
  auto root = std::make_shared<RecordingView>("root", &log, Rect{0, 0, 300, 300});
  auto a = std::make_shared<RecordingView>("a", &log, Rect{0, 0, 10, 10});
  auto b = std::make_shared<RecordingView>("b", &log, Rect{0, 10, 10, 10});
  auto c = std::make_shared<RecordingView>("c", &log, Rect{0, 20, 10, 10});
  auto d = std::make_shared<RecordingView>("d", &log, Rect{0, 30, 10, 10});
  root->addSubview(a);
  root->addSubview(b);
  root->addSubview(c);
  // Watches `b` without keeping it alive, so that the checks below can tell when its last owner
  // lets go.
  std::weak_ptr<View> removed = b;
  // From [a, b, c] the steps give [a, c], then [d, a, c], then [c, d, a], and at last [c, d]. The
  // test's own pointer to `b` is dropped as well, which leaves the running walk as what keeps that
  // view alive.
  a->onLayout = [&] {
    b->removeFromSuperview();
    b.reset();
    root->insertSubview(d, 0);
    root->sendSubviewToBack(c.get());
    a->removeFromSuperview();
  };
  // Runs later in the same pass, when `b` has already left the tree and the test has released it.
  c->onLayout = [&] { EXPECT_FALSE(removed.expired()); };
  root->layoutIfNeeded();
  // `c` is still reached although it now stands at index 0, which a walk by index over the live
  // list would have passed already.
  EXPECT_EQ(log, (std::vector<std::string>{"root", "a", "c"}));
  EXPECT_TRUE(removed.expired());
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, d}));

  log.clear();
  root->layoutIfNeeded();
  // The root is laid out again because its list of subviews changed, and `d` gets its first
  // layout. `c` was done in the first pass, and moving it did not mark it.
  EXPECT_EQ(log, (std::vector<std::string>{"root", "d"}));
}

// `front` covers `back` exactly, so when `front` is ruled out in one of the ways tried, the hit
// must fall through to `back`. It is restored between the steps so that one reason is tested at a
// time.
TEST(ViewTest, HitTestingSkipsHiddenTransparentDisabledAndOutOfBoundsViews) {
  auto root = View::make({0, 0, 200, 200});
  auto back = View::make({0, 0, 100, 100});
  auto front = View::make({0, 0, 100, 100});
  auto overhang = View::make({80, 80, 60, 60});  // partly outside `back`
  root->addSubview(back);
  root->addSubview(front);
  back->addSubview(overhang);

  EXPECT_EQ(root->hitTest({10, 10}), front.get());
  front->setHidden(true);
  EXPECT_EQ(root->hitTest({10, 10}), back.get());
  front->setHidden(false);
  // Not quite zero: a view this faint counts as transparent for touches too.
  front->setAlpha(0.005);
  EXPECT_EQ(root->hitTest({10, 10}), back.get());
  front->setAlpha(1);
  front->setUserInteractionEnabled(false);
  EXPECT_EQ(root->hitTest({10, 10}), back.get());
  // `front` is still disabled here. The point lies in `back` (0 to 100) and in `overhang` (80 to
  // 140), and the deeper view wins. At (120, 120) `overhang` is still under the point but `back`
  // is not, so the root takes the hit.
  EXPECT_EQ(root->hitTest({90, 90}), overhang.get());
  // Outside the parent's bounds a subview cannot be hit, clipped or not.
  EXPECT_EQ(root->hitTest({120, 120}), root.get());
  // Outside the root itself there is no view to fall back on, so callers must expect null.
  EXPECT_EQ(root->hitTest({300, 300}), nullptr);
}

// Conversion goes up from one view to the common ancestor and down to the other, through frames,
// bounds origins and transforms on the way.
TEST(ViewTest, ConvertsBetweenViewsThroughBoundsOriginAndTransform) {
  auto root = View::make({0, 0, 400, 800});
  auto scroller = View::make({0, 100, 400, 600});
  scroller->setBounds({0, 250, 400, 600});  // scrolled down by 250
  auto item = View::make({20, 300, 100, 40});
  auto scaled = View::make({200, 0, 100, 100});
  scaled->setTransform(AffineTransform::scale(2, 2));
  root->addSubview(scroller);
  scroller->addSubview(item);
  root->addSubview(scaled);

  // The item's y is 300 in the scroller's coordinates; taking off the bounds origin of 250 and
  // adding the scroller's own 100 gives 150.
  EXPECT_EQ(item->convert(Point{0, 0}, root.get()), (Point{20, 150}));
  EXPECT_EQ(root->convertFrom(Point{0, 0}, item.get()), (Point{20, 150}));
  // Into the direct superview the result is the item's frame: the scroll offset does not count,
  // because frames are already in the superview's bounds coordinates.
  EXPECT_EQ(item->convert(Rect{0, 0, 100, 40}, scroller.get()), (Rect{20, 300, 100, 40}));
  // Into a scaled sibling: its centre (250, 50) is its bounds centre (50, 50).
  EXPECT_EQ(root->convert(Point{250, 50}, scaled.get()), (Point{50, 50}));
  // A round trip between views in different branches. (5, 5) is (25, 155) in the root and ((25 -
  // 250) / 2 + 50, (155 - 50) / 2 + 50) = (-62.5, 102.5) in `scaled`; points outside the bounds
  // are not clamped. The tolerance allows for rounding.
  Point back = scaled->convert(item->convert(Point{5, 5}, scaled.get()), item.get());
  EXPECT_NEAR(back.x, 5, 1e-9);
  EXPECT_NEAR(back.y, 5, 1e-9);
}

// A superview's change in size goes to the parts the mask calls flexible, and the other parts keep
// their lengths.
TEST(ViewTest, AutoresizingShareGrowthAmongFlexibleParts) {
  auto root = View::make({0, 0, 300, 300});
  auto fill = View::make({10, 10, 280, 100});
  fill->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleBottomMargin);
  auto centred = View::make({100, 100, 100, 100});
  centred->setAutoresizingMask(Autoresizing::flexibleLeftMargin | Autoresizing::flexibleRightMargin);
  root->addSubview(fill);
  root->addSubview(centred);
  // The width grows by 100 and the height by nothing. `fill` takes all of it as width, 280 + 100 =
  // 380. `centred` has two equal flexible margins that take 50 each, so its x goes from 100 to
  // 150.
  root->setFrame({0, 0, 400, 300});
  EXPECT_EQ(fill->frame(), (Rect{10, 10, 380, 100}));
  EXPECT_EQ(centred->frame(), (Rect{150, 100, 100, 100}));

  // A view slid aside by its transform grows in place and stays slid by as much.
  auto slid = View::make({0, 0, 400, 300});
  slid->setAutoresizingMask(Autoresizing::flexibleWidth | Autoresizing::flexibleHeight);
  root->addSubview(slid);
  slid->setTransform(AffineTransform::translation(-280, 0));
  // Growth is applied to the untransformed geometry: 400 by 300 becomes 1000 by 600 with its
  // centre at (500, 300), and the slide of -280 is then applied on top. Resizing from the
  // transformed frame would mix the slide into the margins.
  root->setFrame({0, 0, 1000, 600});
  EXPECT_EQ(slid->frame(), (Rect{-280, 0, 1000, 600}));
  EXPECT_EQ(slid->center(), (Point{500, 300}));
}

// A view's insets are the part of the window's unsafe edges that overlaps it. The header (0 to
// 100) overlaps the top 47, the middle (100 to 700) touches neither edge, and the footer (800 to
// 844) holds the whole bottom strip, which starts at 844 - 34 = 810.
TEST(ViewTest, SafeAreaPropagatesFromWindowAndReportsChanges) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  std::vector<std::string> log;
  auto header = std::make_shared<RecordingView>("header", &log, Rect{0, 0, 390, 100});
  auto middle = std::make_shared<RecordingView>("middle", &log, Rect{0, 100, 390, 600});
  auto footer = std::make_shared<RecordingView>("footer", &log, Rect{0, 800, 390, 44});
  window->addSubview(header);
  window->addSubview(middle);
  window->addSubview(footer);
  window->layoutIfNeeded();
  EXPECT_EQ(header->safeAreaInsets(), (EdgeInsets{47, 0, 0, 0}));
  EXPECT_EQ(middle->safeAreaInsets(), (EdgeInsets{}));
  EXPECT_EQ(footer->safeAreaInsets(), (EdgeInsets{0, 0, 34, 0}));
  // Insets of a view's own are added to those it gets from the window, side by side.
  header->setAdditionalSafeAreaInsets({0, 0, 10, 0});
  EXPECT_EQ(header->safeAreaInsets(), (EdgeInsets{47, 0, 10, 0}));

  log.clear();
  // The top edge grows from 47 to 59, which alters the header's overlap but still ends above the
  // middle view's top at 100, so the middle has nothing to hear.
  window->setWindowSafeAreaInsets({59, 0, 34, 0});
  window->layoutIfNeeded();
  EXPECT_NE(std::find(log.begin(), log.end(), "header:safe"), log.end());
  EXPECT_EQ(std::find(log.begin(), log.end(), "middle:safe"), log.end());
}

// A view told of its safe area as it moves, scales or is carried into and
// out of the window's unsafe edges, alone or with its superview in the
// same turn; moves inside a superview clear of the edges tell nothing.
TEST(ViewTest, AMovingViewLearnsItsSafeAreaAtTheNextPass) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
  std::vector<std::string> log;
  auto outer = View::make({0, 100, 390, 600});
  auto inner = View::make({0, 0, 390, 100});
  auto dot = std::make_shared<RecordingView>("dot", &log, Rect{10, 10, 20, 20});
  window->addSubview(outer);
  outer->addSubview(inner);
  inner->addSubview(dot);
  window->layoutIfNeeded();
  // The rows run in order on the same three views. For an unscaled dot, the expected top is 47
  // minus its top in the window, kept between 0 and its height of 20. With `outer` at 0 and the
  // dot's centre at 40, its top is 30, hence 17.
  static const struct {
    const char* name;
    std::function<void(View& outer, View& inner, View& dot)> change;
    // Whether the inset changed in this step, not whether it is non-zero: leaving the edge is told
    // as well.
    bool told;
    double top;
  } steps[] = {
      {"moved clear of the edges", [](View&, View&, View& dot) { dot.setCenter({50, 40}); }, false, 0},
      {"carried under the top edge by a far ancestor", [](View& outer, View&, View&) { outer.setCenter({195, 300}); },
       true, 17},
      // In its own bounds' coordinates: (47 - 40) / 2 + 10.
      {"scaled there", [](View&, View&, View& dot) { dot.setTransform(AffineTransform::scale(2, 2)); }, true, 13.5},
      {"scaled back", [](View&, View&, View& dot) { dot.setTransform(AffineTransform::identity()); }, true, 17},
      {"carried out and moved in the same turn",
       [](View& outer, View&, View& dot) {
         // Both moves come before a single pass: the dot's top in the window goes from 30 to 100 +
         // 50 = 150, so its inset falls from 17 to 0.
         outer.setCenter({195, 400});
         dot.setCenter({50, 60});
       },
       true, 0},
      {"moved clear again", [](View&, View&, View& dot) { dot.setCenter({60, 50}); }, false, 0},
      {"carried under the edge again", [](View& outer, View&, View&) { outer.setCenter({195, 300}); }, true, 7},
      // Covered whole: the insets stop at its height.
      {"moved under it within its superview", [](View&, View&, View& dot) { dot.setCenter({50, 20}); }, true, 20},
      {"moved clear within it", [](View&, View&, View& dot) { dot.setCenter({50, 80}); }, true, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    log.clear();
    step.change(*outer, *inner, *dot);
    window->layoutIfNeeded();
    // Asks whether the dot was told, not how often, so a pass may report more than once here.
    EXPECT_EQ(std::count(log.begin(), log.end(), "dot:safe") > 0, step.told);
    EXPECT_EQ(dot->safeAreaInsets().top, step.top);
  }

  // Under a view with insets of its own (a controller's), clear of the
  // window's edges: scrolling that view carries the dot out of them.
  outer->setCenter({195, 400});
  auto scroller = View::make({0, 300, 390, 300});
  // The held view's top is 10 below the scroller's, so 50 - 10 = 40 of the inset reaches it, and
  // this is cut to its height of 20.
  scroller->setAdditionalSafeAreaInsets({50, 0, 0, 0});
  auto held = std::make_shared<RecordingView>("held", &log, Rect{10, 10, 20, 20});
  outer->addSubview(scroller);
  scroller->addSubview(held);
  window->layoutIfNeeded();
  EXPECT_EQ(held->safeAreaInsets().top, 20);
  log.clear();
  // A bounds origin of -100 puts the held view 110 below the scroller's top, past the 50. Its own
  // frame has not changed, so the scroll itself has to trigger the report.
  scroller->setBounds({0, -100, 390, 300});
  window->layoutIfNeeded();
  EXPECT_EQ(std::count(log.begin(), log.end(), "held:safe"), 1);
  EXPECT_EQ(held->safeAreaInsets().top, 0);
}

// Trait changes are told at once, without a layout pass, and not to a view whose override hides
// the change.
TEST(ViewTest, TraitChangesReachViewsWhoseTraitsChange) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  std::vector<std::string> log;
  auto plain = std::make_shared<RecordingView>("plain", &log);
  auto pinned = std::make_shared<RecordingView>("pinned", &log);
  pinned->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  window->addSubview(plain);
  window->addSubview(pinned);
  // Starts from the window's current traits so that the style is the one thing that differs;
  // another difference would reach the pinned view as well.
  TraitCollection dark = window->windowTraits();
  dark.userInterfaceStyle = UserInterfaceStyle::dark;
  window->setWindowTraits(dark);
  // The log has not been cleared since the views were made, so this also shows that joining the
  // window told neither of them.
  EXPECT_EQ(log, (std::vector<std::string>{"plain:traits"}));
  EXPECT_TRUE(plain->traitCollection().isDark());
  EXPECT_FALSE(pinned->traitCollection().isDark());
}

// A theme chosen at run time: the window's (or a controller's) forced
// style reaches the views under it at once, and the same style again
// tells no one.
TEST(ViewTest, AForcedStyleSetAtRunTimeReachesTheViewsUnderIt) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  std::vector<std::string> log;
  auto plain = std::make_shared<RecordingView>("plain", &log);
  auto pinned = std::make_shared<RecordingView>("pinned", &log);
  pinned->setOverrideUserInterfaceStyle(UserInterfaceStyle::light);
  window->addSubview(plain);
  window->addSubview(pinned);
  log.clear();

  window->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  EXPECT_EQ(log, (std::vector<std::string>{"plain:traits"}));
  EXPECT_TRUE(plain->traitCollection().isDark());
  window->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  EXPECT_EQ(log.size(), 1u) << "the same style again told the views";
  // Lifting the override brings back the style of the window's own traits, which is not dark, so
  // the plain view is told a second time.
  window->setOverrideUserInterfaceStyle(std::nullopt);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(plain->traitCollection().isDark());

  // The window's override is gone by now, so the dark style can reach the content view from the
  // controller alone.
  auto controller = std::make_shared<ViewController>();
  auto content = std::make_shared<RecordingView>("content", &log);
  controller->view()->addSubview(content);
  window->addSubview(controller->viewShared());
  log.clear();
  controller->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  EXPECT_EQ(log, (std::vector<std::string>{"content:traits"}));
  EXPECT_TRUE(content->traitCollection().isDark());
}

// The direction must follow the view into, between and out of windows, and must also follow a
// change in the window it is already in.
TEST(ViewTest, LayoutDirectionFollowsTheWindowAsTheViewMoves) {
  ManualTimeline clock;
  auto ltr = Window::make({390, 844}, {}, clock);
  auto rtl = Window::make({390, 844}, {}, clock);
  TraitCollection traits = rtl->windowTraits();
  traits.layoutDirection = LayoutDirection::rightToLeft;
  rtl->setWindowTraits(traits);
  auto outer = View::make({0, 0, 100, 100});
  auto inner = View::make({0, 0, 10, 10});
  // A style override gives the view traits that differ from its superview's; the direction must
  // still be inherited.
  inner->setOverrideUserInterfaceStyle(UserInterfaceStyle::dark);
  outer->addSubview(inner);
  // Reads the direction by two routes, directly and through the trait collection, and requires
  // them to agree.
  auto expectDirection = [&](LayoutDirection want) {
    EXPECT_EQ(inner->layoutDirection(), want);
    EXPECT_EQ(inner->layoutDirection(), inner->traitCollection().layoutDirection);
    EXPECT_EQ(outer->layoutDirection(), outer->traitCollection().layoutDirection);
  };
  expectDirection(LayoutDirection::leftToRight);
  rtl->addSubview(outer);
  expectDirection(LayoutDirection::rightToLeft);
  // Moves straight from one window to the other without a removal in between.
  ltr->addSubview(outer);
  expectDirection(LayoutDirection::leftToRight);
  rtl->addSubview(outer);
  // Outside a window the direction falls back to left to right instead of keeping that of the last
  // window.
  outer->removeFromSuperview();
  expectDirection(LayoutDirection::leftToRight);
  rtl->addSubview(outer);
  traits.layoutDirection = LayoutDirection::leftToRight;
  rtl->setWindowTraits(traits);
  expectDirection(LayoutDirection::leftToRight);
}

TEST(ViewTest, HierarchyRejectsCyclesAndMovesBetweenParents) {
  auto a = View::make();
  auto b = View::make();
  auto c = View::make();
  a->addSubview(b);
  b->addSubview(c);
  // `a` is already above `c`, so the call is refused without an error and `a` stays a root.
  c->addSubview(a);  // would make a cycle
  EXPECT_EQ(a->superview(), nullptr);
  a->addSubview(c);  // moves c from b to a
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(c->superview(), a.get());
  // Inserting a view that is already there moves it: [b, c] becomes [c, b]. Had it been added
  // twice, the removal below would leave two subviews instead of one.
  a->insertSubview(c, 0);
  EXPECT_EQ(a->subviews().front(), c);
  c->removeFromSuperview();
  EXPECT_EQ(a->subviews().size(), 1u);
}

// What an animator hears of a block of changes: each animatable property
// that takes a new value, told with the view it belongs to; a value set
// again, or a change no animator follows, is not told.
TEST(ViewTest, ChangeJournalHearsChangedPropertiesWithTheirView) {
  // Notes which view is named in a change; leaving and joining are ignored because the cases do
  // not move views.
  struct Journal : ViewChangeJournal {
    void willChange(View& v) override { changed.push_back(&v); }
    void willLeave(View&) override {}
    void didJoin(View&) override {}
    std::vector<View*> changed;
  };
  // The rows that are not heard leave the value as it was, except for hiding, which is not
  // followed. An alpha of 3 is limited to 1, the value the view already has, so it counts as no
  // change.
  static const struct {
    const char* name;
    void (*change)(View&);
    bool heard;
  } cases[] = {
      {"bounds", [](View& v) { v.setBounds({0, 0, 50, 50}); }, true},
      {"the same bounds", [](View& v) { v.setBounds({0, 0, 100, 100}); }, false},
      {"centre", [](View& v) { v.setCenter({5, 5}); }, true},
      {"frame", [](View& v) { v.setFrame({1, 2, 3, 4}); }, true},
      {"transform", [](View& v) { v.setTransform(AffineTransform::scale(2, 2)); }, true},
      {"alpha", [](View& v) { v.setAlpha(0.5); }, true},
      {"alpha kept at one", [](View& v) { v.setAlpha(3); }, false},
      {"background colour", [](View& v) { v.setBackgroundColor(Color::white()); }, true},
      {"no background colour again", [](View& v) { v.setBackgroundColor(std::nullopt); }, false},
      {"hidden", [](View& v) { v.setHidden(true); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto view = View::make({0, 0, 100, 100});
    Journal journal;
    {
      // The journal hears changes while the scope lives. The view is made before it opens, so its
      // initial values are not told.
      ViewChangeJournal::Scope scope(journal);
      c.change(*view);
    }
    if (c.heard) {
      // The loop below would pass on an empty list, so this check comes first. The count is left
      // open because one call, such as setFrame, can touch more than one property.
      ASSERT_FALSE(journal.changed.empty());
      for (View* v : journal.changed) EXPECT_EQ(v, view.get());
    } else {
      EXPECT_TRUE(journal.changed.empty());
    }
  }
}

// A direct move from one superview to another is heard as a leave followed by a join, so the three
// calls give four entries.
TEST(ViewTest, ChangeJournalHearsViewsLeaveAndJoinAsTheyMove) {
  struct Journal : ViewChangeJournal {
    void willChange(View&) override {}
    void willLeave(View& v) override { moves.push_back({"leave", &v}); }
    void didJoin(View& v) override { moves.push_back({"join", &v}); }
    std::vector<std::pair<std::string, View*>> moves;
  } journal;
  auto a = View::make();
  auto b = View::make();
  auto child = View::make();
  // Declared after the journal, so the scope closes before the journal it refers to is destroyed.
  ViewChangeJournal::Scope scope(journal);
  a->addSubview(child);
  b->addSubview(child);
  child->removeFromSuperview();
  const std::vector<std::pair<std::string, View*>> expected = {
      {"join", child.get()}, {"leave", child.get()}, {"join", child.get()}, {"leave", child.get()}};
  EXPECT_EQ(journal.moves, expected);
}

// A view that goes while the views below it, its guides or its recognisers
// are still held elsewhere leaves none of them pointing at it.
TEST(ViewTest, WhatOutlivesItsViewNoLongerPointsAtIt) {
  ManualTimeline clock;
  auto window = Window::make({390, 844}, {}, clock);
  auto parent = View::make({0, 0, 100, 100});
  auto child = View::make();
  auto grandchild = View::make();
  parent->addSubview(child);
  child->addSubview(grandchild);
  window->addSubview(parent);
  ASSERT_EQ(grandchild->window(), window.get());

  // Drops the window while the test still holds `parent`. The link must be cleared at every depth,
  // not just in the window's direct subviews.
  window.reset();
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_EQ(parent->window(), nullptr);
  EXPECT_EQ(grandchild->window(), nullptr);

  // One guide comes from the view itself and the other is added by the caller; both are held here
  // past the view's end.
  std::shared_ptr<LayoutGuide> safeArea = parent->safeAreaLayoutGuide();
  auto own = std::make_shared<LayoutGuide>();
  parent->addLayoutGuide(own);
  EXPECT_EQ(own->owningView(), parent.get());
  // The window is already gone, so this is the last owner of the view. What the test still holds
  // must now report null, while the link from `grandchild` to `child` stays, as both are alive.
  parent.reset();
  EXPECT_EQ(child->superview(), nullptr);
  EXPECT_EQ(grandchild->superview(), child.get());
  EXPECT_EQ(safeArea->owningView(), nullptr);
  EXPECT_EQ(own->owningView(), nullptr);
}

// Adding a recogniser to a second view takes it from the first, so the back pointer and the two
// lists stay in agreement.
TEST(ViewTest, AGestureRecognizerBelongsToOneViewAtATime) {
  auto first = View::make();
  auto second = View::make();
  auto tap = std::make_shared<TapGestureRecognizer>();
  first->addGestureRecognizer(tap);
  EXPECT_EQ(tap->view(), first.get());
  second->addGestureRecognizer(tap);
  EXPECT_EQ(tap->view(), second.get());
  EXPECT_TRUE(first->gestureRecognizers().empty());
  first->removeGestureRecognizer(tap.get());  // not first's: nothing happens
  EXPECT_EQ(tap->view(), second.get());
  second->removeGestureRecognizer(tap.get());
  EXPECT_EQ(tap->view(), nullptr);
  EXPECT_TRUE(second->gestureRecognizers().empty());
}

// What a frame that sketches nothing relies on: the one view that changed
// alone since a mark, and its look generation, which only a change of what
// it draws itself moves.
TEST(ViewTest, TheViewThatChangedAloneAndItsLookAreTold) {
  auto parent = std::make_shared<View>(Rect{0, 0, 100, 100});
  auto ring = std::make_shared<View>(Rect{10, 10, 8, 8});
  auto dot = std::make_shared<View>(Rect{10, 10, 8, 8});
  parent->addSubview(ring);
  parent->addSubview(dot);
  // The rows share one ring and one dot, so a row has to set a value that differs from what
  // earlier rows left: the ring's alpha goes to 0.5, then 0.25, then 0.75.
  static const struct {
    const char* name;
    std::function<void(View& ring, View& dot)> change;
    bool ringAlone;
    // Transform, alpha and centre leave the look as it is; the background colour, hiding and a
    // write through the layer reference move it.
    bool lookMoves;
  } cases[] = {
      {"nothing", [](View&, View&) {}, false, false},
      {"the ring scaled and faded, twice",
       [](View& r, View&) {
         r.setTransform(AffineTransform::scale(1.5, 1.5));
         r.setAlpha(0.5);
         r.setTransform(AffineTransform::scale(2, 2));
       },
       true, false},
      {"the ring moved", [](View& r, View&) { r.setCenter({20, 20}); }, true, false},
      {"the ring's colour changed", [](View& r, View&) { r.setBackgroundColor(Color::black()); }, true, true},
      {"the ring's layer handed out", [](View& r, View&) { r.layer().cornerRadius = 4; }, true, true},
      {"the ring hidden", [](View& r, View&) { r.setHidden(true); }, true, true},
      {"the ring and the dot changed",
       [](View& r, View& d) {
         r.setAlpha(0.25);
         d.setAlpha(0.25);
       },
       false, false},
      {"a view made after the ring changed",
       [](View& r, View&) {
         r.setAlpha(0.75);
         // Making a view counts as a change to another view, so the ring is no longer alone even
         // though this one is gone when the row is checked.
         View made;
       },
       false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mark is static and shared by all views, so it is set anew for every row, after the views
    // exist and before the change.
    View::markDrawingChanges();
    const std::uint64_t look = ring->lookGeneration();
    c.change(*ring, *dot);
    EXPECT_EQ(View::soleDrawingChange(), c.ringAlone ? ring.get() : nullptr);
    EXPECT_EQ(ring->lookGeneration() != look, c.lookMoves);
  }
  // A view that goes is no longer told.
  auto gone = std::make_shared<View>();
  View::markDrawingChanges();
  gone->setAlpha(0.5);
  // The view that changed alone is destroyed before the question is asked, so the answer must be
  // null and not a pointer to freed memory.
  gone.reset();
  EXPECT_EQ(View::soleDrawingChange(), nullptr);
}

TEST(ViewTest, UiThreadCheckCatchesHierarchyChangesOffTheUiThread) {
  if constexpr (!runtime::kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  // The statement below starts a thread; in this style the child process runs the test from its
  // beginning instead of carrying on from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Names this thread as the UI thread, so that the one started below is a different one to the
  // check.
  UiThread::bindToCurrentThread();
  auto parent = View::make();
  auto child = View::make();
  // The join is part of the statement, so the process waits for the other thread and the check
  // fails before the statement can end.
  EXPECT_DEATH(std::thread([&] { parent->addSubview(child); }).join(), "UI used off the main loop");
}

}  // namespace
}  // namespace zorb::ui
