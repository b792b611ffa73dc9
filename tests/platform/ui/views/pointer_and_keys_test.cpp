// Pointer hover, hardware keys, zero-distance pans, zoom limits, scroll
// view defaults and the recorded share sheet.
#include <gtest/gtest.h>

#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/hover_gesture_recognizer.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/text_field.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/web_view.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

class PointerAndKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
    root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->layoutIfNeeded();
  }
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  std::shared_ptr<ViewController> root;
};

TEST_F(PointerAndKeysTest, HoverBeginsOnEnteringAViewOrItsSubviewsAndEndsOnLeavingOrExit) {
  auto card = View::make({20, 100, 200, 100});
  auto child = View::make({10, 10, 50, 50});
  card->addSubview(child);
  root->view()->addSubview(card);
  auto hover = std::make_shared<HoverGestureRecognizer>();
  std::vector<GestureState> states;
  hover->addAction([&](GestureRecognizer& g) { states.push_back(g.state()); });
  card->addGestureRecognizer(hover);

  window->pointerMove({5, 5});        // outside
  // In the card's coordinates this is (20, 20), over the child, and the next point is (130, 50),
  // off the child but still in the card. Crossing the child's edge therefore reports changed, not
  // an end and a new beginning.
  window->pointerMove({40, 120});     // over the child, inside the card
  window->pointerMove({150, 150});    // still inside
  window->pointerMove({300, 500});    // left
  window->pointerMove({100, 150});    // back in
  window->pointerExit();
  EXPECT_EQ(states, (std::vector<GestureState>{GestureState::began, GestureState::changed, GestureState::ended,
                                               GestureState::began, GestureState::ended}));
  EXPECT_FALSE(hover->isHovering());
}

class KeyView : public TextView {
 public:
  // The method is const, so the lambdas capture a const this and cast that away to count, which is
  // defined because the test creates the view as a non-const object. They hold a bare pointer, so
  // a command must not run after the view is gone.
  std::vector<KeyCommand> keyCommands() const override {
    return {{"\r", KeyModifier::shift, [this] { ++const_cast<KeyView*>(this)->shiftReturns; }},
            {"\r", 0, [this] { ++const_cast<KeyView*>(this)->returns; }}};
  }
  int shiftReturns = 0;
  int returns = 0;
};

TEST_F(PointerAndKeysTest, KeysRunTheFirstResponderCommandWithExactlyItsModifiersElseTypeText) {
  auto text = std::make_shared<KeyView>();
  text->setFrame({0, 100, 300, 100});
  root->view()->addSubview(text);
  EXPECT_FALSE(window->pressKey("\r")) << "nothing is first responder";
  ASSERT_TRUE(text->becomeFirstResponder());
  EXPECT_TRUE(window->pressKey("\r", KeyModifier::shift));
  EXPECT_TRUE(window->pressKey("\r"));
  EXPECT_EQ(text->shiftReturns, 1);
  EXPECT_EQ(text->returns, 1);
  // No command matches this key, so it is typed. Return with the command modifier matches neither
  // entry and types nothing; the text staying at "a" also shows that the two handled Returns
  // inserted no line break.
  EXPECT_TRUE(window->pressKey("a"));
  EXPECT_FALSE(window->pressKey("\r", KeyModifier::command)) << "no command for these modifiers";
  EXPECT_EQ(text->text(), "a");

  auto plain = std::make_shared<TextView>();
  root->view()->addSubview(plain);
  ASSERT_TRUE(plain->becomeFirstResponder());
  EXPECT_TRUE(window->pressKey("\r"));
  EXPECT_EQ(plain->text(), "\n") << "an unhandled Return breaks the line";
}

TEST_F(PointerAndKeysTest, APanWithoutDistanceBeginsWhenTheFingerGoesDownSoATapIsAPan) {
  auto pad = View::make({0, 100, 390, 300});
  root->view()->addSubview(pad);
  auto pan = std::make_shared<PanGestureRecognizer>();
  pan->hysteresis = 0;
  std::vector<GestureState> states;
  pan->addAction([&](GestureRecognizer& g) { states.push_back(g.state()); });
  pad->addGestureRecognizer(pan);
  // With the hysteresis at 0 no move is needed: the touch-down itself reports began, and a lift at
  // the same point reports ended with no changed between.
  window->touchDown(1, {50, 150});
  EXPECT_EQ(states, std::vector<GestureState>{GestureState::began});
  window->touchUp(1, {50, 150});
  EXPECT_EQ(states, (std::vector<GestureState>{GestureState::began, GestureState::ended}));
}

struct ZoomDelegate : ScrollViewDelegate {
  // Not owned: the view set here has to stay alive while the scroll view may ask for it.
  View* zoomed = nullptr;
  View* viewForZooming(ScrollView&) override { return zoomed; }
};

TEST_F(PointerAndKeysTest, AMinimumZoomAboveTheMaximumWins) {
  auto scroll = std::make_shared<ScrollView>(Rect{0, 0, 400, 800});
  auto content = View::make({0, 0, 100, 100});
  scroll->addSubview(content);
  auto delegate = std::make_shared<ZoomDelegate>();
  delegate->zoomed = content.get();
  scroll->delegate = delegate;
  scroll->maximumZoomScale = 2;
  scroll->minimumZoomScale = 4;
  // If the maximum of 2 won, this call would settle at 2. With the minimum winning, 4 stays 4 and
  // the later 1 is raised to 4.
  scroll->setZoomScale(4);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
  scroll->setZoomScale(1);
  EXPECT_DOUBLE_EQ(scroll->zoomScale(), 4);
}

TEST_F(PointerAndKeysTest, NewScrollViewsTakeTheDefaultForDelayingContentTouches) {
  // A reference to the shared default, so writing through it affects scroll views built
  // afterwards. It goes back to true as soon as one view is built, and that view keeps the false
  // it took on construction.
  bool& fallback = ScrollView::defaultDelaysContentTouches();
  EXPECT_TRUE(ScrollView().delaysContentTouches);
  fallback = false;
  ScrollView made;
  fallback = true;
  EXPECT_FALSE(made.delaysContentTouches);
  EXPECT_TRUE(ScrollView().delaysContentTouches);
}

TEST_F(PointerAndKeysTest, AShareSheetEndsOnceWithTheChosenActivityAndItsPopoverAnchor) {
  auto sheet = std::make_shared<ActivityViewController>(std::vector<std::string>{"hello"});
  std::vector<std::pair<std::optional<std::string>, bool>> ends;
  sheet->completionWithItemsHandler = [&](std::optional<std::string> type, bool completed) {
    ends.emplace_back(std::move(type), completed);
  };
  // The popover is set up before presenting, since the share recorded by then is checked for these
  // values. The point (195, 422) is the centre of the 390 by 844 window, and permitting no
  // directions means no arrow.
  sheet->popoverPresentationController().sourceView = root->view();
  sheet->popoverPresentationController().sourceRect = {195, 422, 0, 0};
  sheet->popoverPresentationController().permittedArrowDirections = 0;
  root->present(sheet, false);
  ASSERT_EQ(window->system().shares.size(), 1u);
  EXPECT_EQ(window->system().shares[0].popoverSourceRect, (Rect{195, 422, 0, 0}));
  EXPECT_FALSE(window->system().shares[0].popoverHasArrow);
  EXPECT_TRUE(window->system().finishShare(0, true, "mail"));
  // The first finish used up the share, so this one is refused and the handler does not run again.
  EXPECT_FALSE(window->system().finishShare(0, false));
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].first, "mail");
  EXPECT_TRUE(ends[0].second);
}

struct Navigations : WebNavigationDelegate {
  std::vector<std::optional<std::string>> seen;
  // Stores the address the view holds at the moment of the call, which shows that it is updated
  // before the delegate hears of the finish.
  void didFinishNavigation(WebView& web) override { seen.push_back(web.url()); }
};

TEST(WebViewTest, AFinishedNavigationMovesTheCurrentAddressUnlessItReportsNone) {
  WebView web;
  Navigations delegate;
  web.navigationDelegate = &delegate;
  web.load({"https://example.com/a", 60});
  EXPECT_FALSE(web.url());
  web.finishNavigation(std::string("https://example.com/a"));
  web.finishNavigation(std::string("https://example.com/b"));
  // Reporting no address keeps the previous one but still notifies the delegate, hence the last
  // address twice in the list. Finishing adds no request, so the count stays at the one load.
  web.finishNavigation(std::nullopt);
  EXPECT_EQ(delegate.seen, (std::vector<std::optional<std::string>>{
                               "https://example.com/a", "https://example.com/b", "https://example.com/b"}));
  EXPECT_EQ(web.requests().size(), 1u);
}

}  // namespace
}  // namespace zorb::ui
