#include "platform/window/web_view_placement.h"

#include <gtest/gtest.h>

#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::window {
namespace {

// A 200 x 300 window: a transcript scrolling between y 50 and 250, a page
// inside it, and a bar drawn after the transcript over its bottom.
struct WebViewPlacementTest : ::testing::Test {
  void SetUp() override {
    stack = ui::WindowStack();
    window = ui::Window::make({200, 300}, {}, timeline);
    transcript = std::make_shared<ui::ScrollView>(ui::Rect{0, 50, 200, 200});
    transcript->setContentSize({200, 1000});
    window->addSubview(transcript);
    card = ui::View::make({0, 100, 200, 300});
    transcript->addSubview(card);
    page = ui::View::make({10, 0, 180, 120});
    card->addSubview(page);
    bar = ui::View::make({0, 230, 200, 70});
    window->addSubview(bar);
    stack.add(window);
    window->layoutIfNeeded();
  }

  WebViewPlacement place() { return placeWebView(page.get(), stack); }

  ui::ManualTimeline timeline;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::ScrollView> transcript;
  std::shared_ptr<ui::View> card, page, bar;
  ui::WindowStack stack;
};

TEST_F(WebViewPlacementTest, FollowsItsViewThroughScrollingAndIsClippedByTheScrollView) {
  WebViewPlacement at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_EQ(at.frame, (ui::Rect{10, 150, 180, 120}));
  EXPECT_EQ(at.visible, (ui::Rect{10, 150, 180, 100}));  // the transcript ends at 250
  EXPECT_TRUE(at.inScrollView);
  EXPECT_TRUE(at.covered.empty());  // the bar has no background

  transcript->setContentOffset({0, 80});
  at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_EQ(at.frame, (ui::Rect{10, 70, 180, 120}));
  EXPECT_EQ(at.visible, (ui::Rect{10, 70, 180, 120}));

  // Scrolled out of the transcript: nothing of it shows.
  transcript->setContentOffset({0, 400});
  EXPECT_FALSE(place().shown);
}

TEST_F(WebViewPlacementTest, ShowsOnlyWhileItsViewIsDrawnInAShownWindow) {
  static const struct {
    const char* what;
    std::function<void(WebViewPlacementTest&)> change;
  } cases[] = {
      {"a hidden ancestor", [](WebViewPlacementTest& t) { t.card->setHidden(true); }},
      {"a transparent ancestor", [](WebViewPlacementTest& t) { t.card->setAlpha(0); }},
      {"out of the window", [](WebViewPlacementTest& t) { t.card->removeFromSuperview(); }},
      {"its window hidden", [](WebViewPlacementTest& t) { t.window->setHidden(true); }},
      {"an alert up", [](WebViewPlacementTest& t) {
         t.window->system().alerts.push_back({.title = "Sure?", .actions = {{.title = "OK"}}});
       }},
      {"covered whole by a later view", [](WebViewPlacementTest& t) {
         auto sheet = ui::View::make({0, 0, 200, 300});
         sheet->backgroundColor = ui::Color::white();
         t.window->addSubview(sheet);
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    c.change(*this);
    EXPECT_FALSE(place().shown) << c.what;
  }
  EXPECT_FALSE(placeWebView(nullptr, stack).shown);
}

TEST_F(WebViewPlacementTest, WhatIsDrawnOverItCoversItsPartAndItsAncestorsFadeIt) {
  card->setAlpha(0.5);
  transcript->setAlpha(0.8);
  bar->backgroundColor = ui::Color::white();
  auto faint = ui::View::make({0, 150, 200, 20});
  faint->backgroundColor = ui::Color::black().withAlphaComponent(0.2);  // a tint, not a cover
  window->addSubview(faint);
  // Drawn before the page (under it): no cover.
  auto under = ui::View::make({0, 160, 200, 20});
  under->backgroundColor = ui::Color::white();
  card->insertSubview(under, 0);

  WebViewPlacement at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_DOUBLE_EQ(at.alpha, 0.4);
  EXPECT_EQ(at.covered, (std::vector<ui::Rect>{{10, 230, 180, 20}}));

  // A menu the system shows over the window covers its part too.
  auto menu = ui::Menu::make("", {ui::MenuAction{.title = "Copy"}});
  window->system().showMenu(menu, {}, ui::Rect{100, 160, 10, 10});
  at = place();
  ASSERT_TRUE(at.shown);
  ASSERT_EQ(at.covered.size(), 2u);
  EXPECT_TRUE(at.covered[1].intersects(at.visible));
}

TEST_F(WebViewPlacementTest, AWindowInFrontCoversWhatItDrawsOpaquely) {
  auto panel = ui::Window::make({200, 300}, {}, timeline);
  auto sheet = ui::View::make({0, 200, 200, 100});
  sheet->backgroundColor = ui::Color::white();
  panel->addSubview(sheet);
  stack.add(panel, 10);
  WebViewPlacement at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_EQ(at.covered, (std::vector<ui::Rect>{{10, 200, 180, 50}}));
}

}  // namespace
}  // namespace zorb::window
