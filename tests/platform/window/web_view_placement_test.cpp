#include "platform/window/web_view_placement.h"

#include <gtest/gtest.h>

#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/visual_effect_view.h"
#include "platform/ui/views/window.h"

namespace zorb::window {
namespace {

// Whether the pixel at `p` (window points) lies in one of `rects`.
bool holds(const std::vector<ui::Rect>& rects, ui::Point p) {
  for (const ui::Rect& r : rects) {
    if (r.contains(ui::Rect{p.x, p.y, 1, 1})) return true;
  }
  return false;
}

double areaOf(const std::vector<ui::Rect>& rects) {
  double area = 0;
  for (const ui::Rect& r : rects) area += r.width() * r.height();
  return area;
}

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
         sheet->setBackgroundColor(ui::Color::white());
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
  bar->setBackgroundColor(ui::Color::white());
  auto faint = ui::View::make({0, 150, 200, 20});
  faint->setBackgroundColor(ui::Color::black().withAlphaComponent(0.2));  // a tint, not a cover
  window->addSubview(faint);
  // Drawn before the page (under it): no cover.
  auto under = ui::View::make({0, 160, 200, 20});
  under->setBackgroundColor(ui::Color::white());
  card->insertSubview(under, 0);

  WebViewPlacement at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_DOUBLE_EQ(at.alpha, 0.4);
  EXPECT_EQ(at.covered, (std::vector<ui::Rect>{{10, 230, 180, 20}}));

  // A bar's blur hides the page behind its whole frame, even one without
  // a tint of its own.
  auto material = std::make_shared<ui::VisualEffectView>(ui::VisualEffect{.materialFill = false});
  material->setFrame({0, 150, 200, 30});
  window->addSubview(material);
  at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_TRUE(holds(at.covered, {10, 150}) && holds(at.covered, {189, 179}));
  material->removeFromSuperview();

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
  sheet->setBackgroundColor(ui::Color::white());
  panel->addSubview(sheet);
  stack.add(panel, 10);
  WebViewPlacement at = place();
  ASSERT_TRUE(at.shown);
  EXPECT_EQ(at.covered, (std::vector<ui::Rect>{{10, 200, 180, 50}}));
}


TEST_F(WebViewPlacementTest, TheRoundedCornersOfItsViewAndOfClippingAncestorsAreCut) {
  // The page's visible part runs from (10, 150) to (190, 250): only its top
  // corners show.
  static const struct {
    const char* what;
    std::function<void(WebViewPlacementTest&)> round;
    std::vector<ui::Point> cut, kept;
  } cases[] = {
      {"its view's own corners", [](WebViewPlacementTest& t) { t.page->layer().cornerRadius = 12; },
       {{10, 150}, {189, 150}, {11, 151}}, {{100, 150}, {10, 170}, {100, 200}}},
      {"only its view's top left corner",
       [](WebViewPlacementTest& t) {
         t.page->layer().cornerRadius = 12;
         t.page->layer().maskedCorners = ui::Corner::minXMinY;
       },
       {{10, 150}}, {{189, 150}, {100, 150}}},
      {"a clipping card's corners",
       [](WebViewPlacementTest& t) {
         t.card->layer().cornerRadius = 16;
         t.card->setClipsToBounds(true);
       },
       {{10, 150}, {189, 150}}, {{13, 153}, {100, 150}}},
      {"the rounded picture of the page its view shows",
       [](WebViewPlacementTest& t) {
         auto picture = ui::View::make({0, 0, 180, 120});
         picture->layer().cornerRadius = 12;
         picture->setClipsToBounds(true);
         t.page->addSubview(picture);
       },
       {{10, 150}, {189, 150}}, {{100, 150}, {10, 170}}},
      {"a rounded subview that does not fill the view",
       [](WebViewPlacementTest& t) {
         auto badge = ui::View::make({0, 0, 40, 40});
         badge->layer().cornerRadius = 12;
         badge->setClipsToBounds(true);
         t.page->addSubview(badge);
       },
       {}, {{10, 150}}},
      {"a card that rounds its corners but does not clip", [](WebViewPlacementTest& t) { t.card->layer().cornerRadius = 16; },
       {}, {{10, 150}, {189, 150}}},
  };
  for (const auto& c : cases) {
    SetUp();
    c.round(*this);
    const WebViewPlacement at = place();
    ASSERT_TRUE(at.shown) << c.what;
    for (ui::Point p : c.cut) EXPECT_TRUE(holds(at.cut, p)) << c.what << " keeps " << p.x << "," << p.y;
    for (ui::Point p : c.kept) EXPECT_FALSE(holds(at.cut, p)) << c.what << " cuts " << p.x << "," << p.y;
    EXPECT_TRUE(at.covered.empty()) << c.what;
  }
}

TEST_F(WebViewPlacementTest, ALabelOrABorderDrawnOverItCoversTheirPixelsOnly) {
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts);
  window->setTextMeasurer(fonts->get());
  static const struct {
    const char* what;
    std::function<std::shared_ptr<ui::View>()> make;
  } cases[] = {
      {"a label",
       [] {
         auto label = std::make_shared<ui::Label>(ui::Rect{30, 20, 140, 40});
         label->setFont(ui::Font::boldSystemFont(28));
         label->setText("HIH");
         return label;
       }},
      {"a border round the page",
       [] {
         auto border = ui::View::make({10, 0, 180, 120});
         border->layer().borderWidth = 2;
         border->layer().borderColor = ui::Color::black();
         return border;
       }},
  };
  for (const auto& c : cases) {
    SetUp();
    window->setTextMeasurer(fonts->get());
    auto over = c.make();
    card->addSubview(over);  // after the page: drawn over it
    window->layoutIfNeeded();
    const WebViewPlacement at = place();
    ASSERT_TRUE(at.shown) << c.what;
    ASSERT_FALSE(at.covered.empty()) << c.what;
    const ui::Rect frame = over->convert(over->bounds(), nullptr);
    for (const ui::Rect& r : at.covered) {
      EXPECT_TRUE(frame.insetBy(-2, -2).contains(r)) << c.what << ": covers beside it";
    }
    // Its pixels, not its frame: the page shows between them.
    EXPECT_LT(areaOf(at.covered), 0.5 * frame.intersection(at.visible).width() * frame.intersection(at.visible).height())
        << c.what;
    EXPECT_FALSE(holds(at.covered, {frame.midX(), frame.minY() + 2})) << c.what;
  }
  // Inside the page's own view it is the view's picture of the page, which
  // the page stands for: no cover.
  SetUp();
  auto inside = std::make_shared<ui::Label>(ui::Rect{20, 20, 140, 40});
  inside->setText("HIH");
  page->addSubview(inside);
  EXPECT_TRUE(place().covered.empty());
}

}  // namespace
}  // namespace zorb::window
