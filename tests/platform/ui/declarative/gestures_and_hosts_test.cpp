// Simultaneous and hover gestures, hosted controllers and keyboard
// avoidance of declarative hosts.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/declarative/hosted_controller.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/declarative/slider.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/window.h"
#include "tests/platform/ui/declarative/hosting_fixture.h"

namespace zorb::ui::declarative_tests {
namespace {

using namespace nodes;

class GesturesAndHostsTest : public HostingFixture {
 protected:
  Point centre(View* v) { return v->convert(Point{v->bounds().midX(), v->bounds().midY()}, nullptr); }
};

TEST_F(GesturesAndHostsTest, ASimultaneousDragLeavesTheButtonsInsideItWorking) {
  int taps = 0;
  std::vector<Point> drags;
  auto h = host(VStack({Button(Text("Go"), [&] { ++taps; }).accessibilityIdentifier("go")})
                    .frame(300, 300)
                    .simultaneousGesture(Gesture::drag(0, [&](const DragValue& d) { drags.push_back(d.location); },
                                                       [&](const DragValue& d) { drags.push_back(d.location); })));
  View* button = find(h.get(), "go");
  ASSERT_NE(button, nullptr);
  window->touchDown(1, centre(button));
  window->touchUp(1, centre(button));
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(drags.size(), 2u) << "a tap is a drag of length zero: changed, then ended";
}

// The value a drag leaves is the one under the finger as it lifts, not
// the track's start: an ended gesture reports where it ended.
TEST_F(GesturesAndHostsTest, ASliderKeepsTheValueWhereTheDragEnds) {
  double value = 0;
  std::vector<double> written;
  Binding<double> binding([&] { return value; }, [&](double v) {
    value = v;
    written.push_back(v);
  });
  // 228 wide: the thumb's centre runs from 14 to 214, 20 points a step.
  auto h = host(Slider(binding, 0, 10, {.step = 1, .identifier = "size"}).frame(228, std::nullopt));
  View* track = find(h.get(), "size");
  ASSERT_NE(track, nullptr);
  const Point origin = track->convert(Point{0, track->bounds().midY()}, nullptr);
  window->touchDown(1, {origin.x + 14, origin.y});
  window->touchMove(1, {origin.x + 80, origin.y});
  window->touchMove(1, {origin.x + 154, origin.y});
  window->touchUp(1, {origin.x + 154, origin.y});
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), 7);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(std::count(written.begin(), written.end(), 0.0), 1) << "only the touch down at the start wrote 0";
}

// A raised child draws over the later ones and takes their touches; without
// it the last child is on top. The index is set inside a component wrapped
// in a padding, and changed later by the component's state, as a view's own
// body raises it while pressed.
TEST_F(GesturesAndHostsTest, AHigherZIndexDrawsAboveLaterSiblingsAndTakesTheTouch) {
  std::vector<std::string> taps;
  std::optional<State<double>> raised;
  auto h = host(ZStack(
      {Component([&taps, &raised](BuildContext& ctx) {
         raised = ctx.state<double>(0);
         return Rectangle().frame(100, 100).onTapGesture([&taps] { taps.push_back("first"); }).zIndex(raised->get());
       }).padding(0),
       Rectangle().frame(100, 100).onTapGesture([&] { taps.push_back("second"); })}));
  auto tapMiddle = [&] {
    window->touchDown(1, centre(h.get()));
    window->touchUp(1, centre(h.get()));
  };
  tapMiddle();
  raised->set(1);
  clock.advance(0);
  tapMiddle();
  raised->set(0);
  clock.advance(0);
  tapMiddle();
  EXPECT_EQ(taps, (std::vector<std::string>{"second", "first", "second"}));
}

// A hosted view's own z position, the one it is made with and the one its
// update gives it, is taken by the wrappers around it (a padding, the
// component it is the body of), which stand for it among its container's
// children.
TEST_F(GesturesAndHostsTest, TheWrappersOfAHostedViewTakeItsOwnZPosition) {
  std::shared_ptr<View> made;
  std::optional<State<double>> z;
  auto h = host(ZStack({Component([&made, &z](BuildContext& ctx) {
                          z = ctx.state<double>(2);
                          const double value = z->get();
                          auto make = [&made] {
                            made = View::make();
                            made->layer().zPosition = 2;
                            return made;
                          };
                          return Hosted(make, [value](View& v) { v.layer().zPosition = value; }).padding(0);
                        }),
                        Rectangle()}));
  ASSERT_TRUE(made && made->superview() && made->superview()->superview());
  const View& padding = *made->superview();
  const View& component = *padding.superview();
  EXPECT_EQ(padding.layer().zPosition, 2);
  EXPECT_EQ(component.layer().zPosition, 2);
  z->set(0);
  clock.advance(0);
  EXPECT_EQ(padding.layer().zPosition, 0);
  EXPECT_EQ(component.layer().zPosition, 0);
}

TEST(DeclarativeHitTestTest, OffsetContentIsTouchedWhereItIsDrawnUnlessClipped) {
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "clipped" : "not clipped");
    int taps = 0, behind = 0;
    Node pin = Button(Text("Pin"), [&] { ++taps; }).frame(44, 44).offset(200, 150);
    if (clip) pin = pin.clipped();
    TestApp app;
    app.setRoot(ZStack(Alignment::topLeading(),
                       {Button(ColorNode(Color::gray(0.9)).frame(300, 300), [&] { ++behind; }),
                        pin.id("pin").accessibilityLabel("Pin").accessibilityIdentifier("pin")})
                    .frame(300, 300, Alignment::topLeading()));
    app.advance(0.1);
    const Point origin = app.frameInWindow(*app.find(byId("pin"))).origin;
    app.tap(Point{origin.x + 222, origin.y + 172});
    EXPECT_EQ(taps, clip ? 0 : 1) << "the wrappers around the offset pin pass the touch to it, unless clipped";
    EXPECT_EQ(behind, clip ? 1 : 0);
    app.tap(Point{origin.x + 100, origin.y + 250});
    EXPECT_EQ(behind, clip ? 2 : 1) << "a touch that no offset content takes passes on";
    app.tap(Point{origin.x + 22, origin.y + 22});
    EXPECT_EQ(behind, clip ? 3 : 2) << "so does a touch where the pin lay before its offset";
  }
}

// A row of buttons drawn above the stack that holds it, as a toolbar draws
// its jump button over its own top edge.
TEST(DeclarativeHitTestTest, ContentDrawnPastAStacksBoundsIsTouchedWhereItIsDrawnUnlessClipped) {
  for (bool clip : {false, true}) {
    SCOPED_TRACE(clip ? "clipped" : "not clipped");
    int taps = 0, behind = 0;
    Node bar = VStack({.spacing = 0}, {Button(Text("Jump"), [&] { ++taps; }).frame(100, 44).offset(0, -80).accessibilityIdentifier("jump"),
                                       ColorNode(Color::gray(0.5)).frame(300, 50)});
    if (clip) bar = bar.clipped();
    TestApp app;
    app.setRoot(ZStack(Alignment::bottom(), {Button(ColorNode(Color::gray(0.9)).frame(300, 300), [&] { ++behind; }), bar})
                    .frame(300, 300));
    app.advance(0.1);
    const Rect jump = app.frameInWindow(*app.find(byId("jump")));
    app.tap(Point{jump.midX(), jump.midY() - 80});
    EXPECT_EQ(taps, clip ? 0 : 1) << "the stack passes the touch above it to the button drawn there, unless clipped";
    EXPECT_EQ(behind, clip ? 1 : 0);
    app.tap(Point{jump.midX() + 120, jump.midY() - 80});
    EXPECT_EQ(behind, clip ? 2 : 1) << "a touch beside it that nothing takes passes on";
  }
}

TEST(DeclarativeHitTestTest, AStacksEmptySpaceLeavesTheTouchToItsBackgroundUnlessAGestureTakesIt) {
  int tabs = 0, side = 0, row = 0;
  TestApp app;
  // A row of a side button and a spacer over tabs drawn as its background,
  // as a navigation bar lays them out; then a tapped stack of text.
  app.setRoot(VStack({HStack({Button(Text("Side"), [&] { ++side; }).accessibilityIdentifier("side"), Spacer()})
                          .padding(8)
                          .frame(300, 44)
                          .background(Button(Text("Tab"), [&] { ++tabs; }).accessibilityIdentifier("tab")),
                      VStack({Text("Row").accessibilityIdentifier("row"), Spacer().frame(std::nullopt, 20)})
                          .frame(300, 60)
                          .onTapGesture([&] { ++row; })}));
  app.advance(0.1);
  ASSERT_TRUE(app.tap(*app.find(byId("tab"))));
  EXPECT_EQ(tabs, 1) << "the row's empty space over the tab passes the touch on";
  ASSERT_TRUE(app.tap(*app.find(byId("side"))));
  EXPECT_EQ(side, 1);
  EXPECT_EQ(tabs, 1);
  const Rect r = app.frameInWindow(*app.find(byId("row")));
  app.tap(Point{r.midX(), r.midY()});
  app.tap(Point{r.midX(), r.maxY() + 10});
  EXPECT_EQ(row, 2) << "a tap gesture on a stack takes touches on its text and its empty space";
}

// A header laid over a screen, as an empty conversation's logo lies over
// the transcript and its composer: a component holding a geometry reader
// padded above the composer, with an overlay that shows nothing now. Below
// the reader, where none of its content is, the touch reaches the screen
// beneath.
TEST(DeclarativeHitTestTest, AComponentsPaddedReaderAndEmptyOverlayLeaveTheTouchToWhatLiesBeneath) {
  int behind = 0;
  TestApp app;
  Node header = Component([](BuildContext&) {
    return GeometryReader([](const GeometryProxy&) {
             return VStack({Text("Logo")});
           })
        .padding(Edge::bottom, 100)
        .overlay(EmptyNode(), Alignment::center());
  });
  app.setRoot(ZStack({Button(ColorNode(Color::gray(0.9)).frame(300, 300), [&] { ++behind; }).accessibilityIdentifier("screen"),
                      header})
                  .frame(300, 300));
  app.advance(0.1);
  const Rect screen = app.frameInWindow(*app.find(byId("screen")));
  app.tap(Point{screen.midX(), screen.maxY() - 50});
  EXPECT_EQ(behind, 1) << "the padding below the reader is empty";
}

TEST(DeclarativeGeometryTest, TheGlobalFrameOfAViewInANestedHostIsInTheWindowsCoordinates) {
  Rect global;
  auto inner = std::make_shared<HostingController>(GeometryReader([&](const GeometryProxy& proxy) {
    global = proxy.frame(CoordinateSpace::global());
    return ColorNode(Color::white());
  }));
  TestApp app;
  app.setRoot(VStack({.spacing = 0}, {ColorNode(Color::black()).frame(std::nullopt, 100),
                                      HostedController([inner] { return inner; }).frame(200, 50)}));
  app.advance(0.1);
  app.layout();
  const Rect host = app.frameInWindow(*inner->view());
  ASSERT_GT(host.minY(), 99);
  EXPECT_NEAR(global.minY(), host.minY(), 0.5) << "not the nested host's own origin";
  EXPECT_NEAR(global.minX(), host.minX(), 0.5);
}

TEST_F(GesturesAndHostsTest, HoverReportsEnteringAndLeavingTheNode) {
  std::vector<bool> hovers;
  auto h = host(ColorNode(Color::white()).frame(100, 100).onHover([&](bool in) { hovers.push_back(in); })
                    .accessibilityIdentifier("target"));
  View* target = find(h.get(), "target");
  window->pointerMove(centre(target));
  window->pointerMove(centre(target) + Point{1, 1});
  window->pointerMove({2, 840});
  EXPECT_EQ(hovers, (std::vector<bool>{true, false}));
}

// A gesture that comes in the place of another modifier, or of a gesture
// of another kind, is recognised as what it is now.
TEST_F(GesturesAndHostsTest, AGestureInTheSamePlaceIsRecognisedAsTheLatestOne) {
  std::optional<State<int>> phase;
  int taps = 0;
  int drags = 0;
  auto h = host(Component([&](BuildContext& ctx) {
    phase = ctx.state<int>(0);
    Node square = ColorNode(Color::white()).frame(100, 100);
    switch (phase->get()) {
      case 0: square = square.padding(0); break;
      case 1: square = square.onTapGesture([&] { ++taps; }); break;
      default: square = square.gesture(Gesture::drag(0, [&](const DragValue&) { ++drags; })); break;
    }
    return square.accessibilityIdentifier("target");
  }));
  auto tap = [&] {
    const Point p = centre(find(h.get(), "target"));
    window->touchDown(1, p);
    window->touchUp(1, p);
  };
  phase->set(1);
  clock.advance(0);
  tap();
  EXPECT_EQ(taps, 1) << "a tap gesture where a padding was";
  phase->set(2);
  clock.advance(0);
  tap();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(drags, 1) << "a drag gesture where a tap gesture was";
}

TEST_F(GesturesAndHostsTest, AContextMenuShowsWhatTheLatestBuilderMakesOnALongPress) {
  std::vector<std::string> chosen;
  auto view = [&](std::string title) {
    return ColorNode(Color::white())
        .frame(100, 100)
        .contextMenu([&chosen, title]() -> std::shared_ptr<Menu> {
          if (title.empty()) return nullptr;
          return Menu::make("", {MenuAction::make(title, [&chosen, title] { chosen.push_back(title); })});
        })
        .accessibilityIdentifier("target");
  };
  auto longPress = [&] {
    const Point p = centre(find(&*root->view(), "target"));
    window->touchDown(1, p);
    clock.advance(0.6);
    window->touchUp(1, p);
  };
  auto h = host(view("Copy LaTeX"));
  longPress();
  ASSERT_EQ(window->system().menus.size(), 1u);
  EXPECT_TRUE(window->system().chooseMenuAction("Copy LaTeX"));
  EXPECT_EQ(chosen, (std::vector<std::string>{"Copy LaTeX"}));

  h->setRoot(view("Copy Image"));
  window->layoutIfNeeded();
  longPress();
  ASSERT_EQ(window->system().menus.size(), 2u);
  EXPECT_TRUE(window->system().chooseMenuAction("Copy Image")) << "the menu of the latest evaluation";

  h->setRoot(view(""));
  window->layoutIfNeeded();
  longPress();
  EXPECT_EQ(window->system().menus.size(), 2u) << "a builder that makes no menu shows none";
}

class CountingController : public ViewController {
 public:
  void viewWillLayoutSubviews() override { ++layouts; }
  void viewDidAppear(bool) override { ++appearances; }
  int layouts = 0;
  int appearances = 0;
};

TEST_F(GesturesAndHostsTest, AHostedControllerIsMadeOnceFillsItsFrameAndLivesItsLife) {
  int made = 0, updates = 0;
  std::weak_ptr<CountingController> weak;
  auto h = host(HostedController(
                    [&] {
                      ++made;
                      auto c = std::make_shared<CountingController>();
                      weak = c;
                      return c;
                    },
                    [&](ViewController&) { ++updates; })
                    .frame(200, 120));
  auto controller = weak.lock();
  ASSERT_TRUE(controller);
  EXPECT_EQ(controller->view()->bounds().size, (Size{200, 120}));
  EXPECT_GE(controller->layouts, 1);
  EXPECT_EQ(controller->appearances, 1);
  h->setRoot(HostedController([&] { ++made; return std::make_shared<CountingController>(); },
                              [&](ViewController&) { ++updates; })
                 .frame(300, 120));
  window->layoutIfNeeded();
  EXPECT_EQ(made, 1);
  EXPECT_GE(updates, 2);
  EXPECT_EQ(controller->view()->bounds().size, (Size{300, 120}));
  controller.reset();
  h->removeFromSuperview();
  h.reset();
  EXPECT_TRUE(weak.expired()) << "the controller goes with its node";
}

// A hosted node made another way in the place of one before gets a view of
// its own, which its update can take for what it made; a node made the
// same way keeps the view.
TEST_F(GesturesAndHostsTest, AHostedNodeMadeAnotherWayGetsItsOwnView) {
  class Marked : public View {
   public:
    std::string mark;
  };
  auto plain = [] { return Hosted([] { return View::make(); }).accessibilityIdentifier("hosted"); };
  auto marked = [](std::string text) {
    return Hosted([] { return std::make_shared<Marked>(); },
                  [text](View& v) { static_cast<Marked&>(v).mark = text; })
        .accessibilityIdentifier("hosted");
  };
  auto shown = host(plain());
  View* first = find(shown.get(), "hosted")->subviews().front().get();
  shown->setRoot(marked("one"));
  window->layoutIfNeeded();
  auto* made = dynamic_cast<Marked*>(find(shown.get(), "hosted")->subviews().front().get());
  ASSERT_NE(made, nullptr);
  EXPECT_NE(static_cast<View*>(made), first);
  EXPECT_EQ(made->mark, "one");
  shown->setRoot(marked("two"));
  window->layoutIfNeeded();
  EXPECT_EQ(find(shown.get(), "hosted")->subviews().front().get(), made);
  EXPECT_EQ(made->mark, "two");
}

}  // namespace
}  // namespace zorb::ui::declarative_tests
