/*
 * Checks two questions asked of a live window through a WindowDriver: what a subtree currently
 * shows, and whether views near a given one are still animating out. The first is tested by
 * comparing snapshots before and after a change and its undo. The second removes a row under an
 * animation and steps a manual clock past its end.
 */
#include "platform/ui/testing/screen_reach.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/ui/core/pixel_buffer.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {
namespace {

using namespace nodes;

// The members are public because the case table's lambdas reach them through a ScreenReachTest
// reference, which protected access would refuse from a test's derived class.
class ScreenReachTest : public ::testing::Test {
 public:
  void SetUp() override {
    window = Window::make({390, 844}, {47, 0, 34, 0}, clock);
    card = View::make({20, 100, 300, 200});
    label = std::make_shared<Label>(Rect{10, 10, 200, 20});
    label->setText("Sunny");
    picture = std::make_shared<ImageView>();
    picture->setFrame({10, 40, 50, 50});
    card->addSubview(label);
    card->addSubview(picture);
    window->addSubview(card);
    window->layoutIfNeeded();
  }
  // Declared before the window, which is made with it, so it is destroyed after the window. Tests
  // move time on by calling advance.
  ManualTimeline clock;
  std::shared_ptr<Window> window;
  std::shared_ptr<View> card;
  std::shared_ptr<Label> label;
  std::shared_ptr<ImageView> picture;
};

// What a tree shows stays the same wherever it moves in the window, and
// changes with anything a picture of it would show differently.
TEST_F(ScreenReachTest, WhatATreeShowsChangesWithWhatAPictureOfItShows) {
  WindowDriver hands(*window);
  const std::vector<ShownView> before = viewsShownIn(hands, *card);
  // The root comes first, then its subviews: card, label, picture. ASSERT protects the reads of
  // before[1] below.
  ASSERT_EQ(before.size(), 3u);
  EXPECT_EQ(before[1].text, "Sunny");
  EXPECT_EQ(before[1].frame, (Rect{10, 10, 200, 20})) << "in the root's coordinates";

  card->setFrame({20, 400, 300, 200});
  EXPECT_EQ(viewsShownIn(hands, *card), before) << "moved in the window, the same";

  // The cases share one card, so each undo must restore it exactly or the rows after it fail too.
  // The lambdas take the fixture as an argument because the table is static and would otherwise
  // keep a captured pointer to one test's object.
  static const struct {
    const char* name;
    std::function<void(ScreenReachTest&)> change;
    std::function<void(ScreenReachTest&)> undo;
  } cases[] = {
      {"a view fades", [](ScreenReachTest& t) { t.label->setAlpha(0.5); }, [](ScreenReachTest& t) { t.label->setAlpha(1); }},
      {"a view moves inside", [](ScreenReachTest& t) { t.picture->setFrame({10, 60, 50, 50}); },
       [](ScreenReachTest& t) { t.picture->setFrame({10, 40, 50, 50}); }},
      {"a view turns", [](ScreenReachTest& t) { t.picture->setTransform(AffineTransform::rotation(1)); },
       [](ScreenReachTest& t) { t.picture->setTransform(AffineTransform::identity()); }},
      {"a view hides", [](ScreenReachTest& t) { t.label->setHidden(true); }, [](ScreenReachTest& t) { t.label->setHidden(false); }},
      {"a text changes", [](ScreenReachTest& t) { t.label->setText("Rain"); }, [](ScreenReachTest& t) { t.label->setText("Sunny"); }},
      {"a picture comes",
       [](ScreenReachTest& t) {
         PixelBuffer pixels;
         pixels.width = pixels.height = 2;
         // 2 x 2 pixels of 4 bytes make 16, all 255: opaque white.
         pixels.rgba.assign(16, 255);
         t.picture->setImage(Image::fromPixels(pixels));
       },
       [](ScreenReachTest& t) { t.picture->setImage(std::nullopt); }},
      {"a view comes in", [](ScreenReachTest& t) { t.card->addSubview(View::make({0, 0, 5, 5})); },
       [](ScreenReachTest& t) { t.card->subviews().back()->removeFromSuperview(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(*this);
    EXPECT_NE(viewsShownIn(hands, *card), before);
    c.undo(*this);
    EXPECT_EQ(viewsShownIn(hands, *card), before);
  }
}

// A view removed with a transition under an animation is still leaving
// until the animation ends; what holds it, and a view around its host, see
// it leave. Another host's views do not.
TEST_F(ScreenReachTest, ViewsAreLeavingAroundAViewUntilTheirAnimationEnds) {
  // The state handle exists only once the component has been built, so the closure hands it out
  // here. It is empty until then and must not be dereferenced before the first build.
  std::optional<State<bool>> shown;
  auto host = std::make_shared<HostingView>(Component([&](BuildContext& ctx) {
    shown = ctx.state<bool>(true);
    return VStack({shown->get() ? Rectangle().frame(100, 40).accessibilityIdentifier("row").transition(AnyTransition::opacity())
                                : EmptyNode(),
                   Rectangle().frame(100, 40).accessibilityIdentifier("stays")});
  }));
  auto holder = View::make({0, 0, 390, 400});
  host->setFrame(holder->bounds());
  holder->addSubview(host);
  window->addSubview(holder);
  window->layoutIfNeeded();
  WindowDriver hands(*window);
  View* stays = hands.find(byId("stays"));
  ASSERT_NE(stays, nullptr);
  EXPECT_FALSE(viewsLeavingAround(hands, *stays));

  withAnimation(Animation::linear(1), [&] { shown->set(false); });
  // Lets the change take effect without time passing, so the one second animation has only begun
  // and the row is still on its way out.
  clock.advance(0);
  // Found again: the pass may have made the column anew.
  stays = hands.find(byId("stays"));
  ASSERT_NE(stays, nullptr);
  EXPECT_TRUE(viewsLeavingAround(hands, *stays)) << "inside the host";
  EXPECT_TRUE(viewsLeavingAround(hands, *holder)) << "around the host";
  EXPECT_FALSE(viewsLeavingAround(hands, *card)) << "elsewhere";
  // Goes past the animation's one second, after which the row can no longer be found and nothing
  // counts as leaving.
  clock.advance(1.1);
  EXPECT_EQ(hands.find(byId("row")), nullptr);
  stays = hands.find(byId("stays"));
  ASSERT_NE(stays, nullptr);
  EXPECT_FALSE(viewsLeavingAround(hands, *stays));
  EXPECT_FALSE(viewsLeavingAround(hands, *holder));
}

}  // namespace
}  // namespace zorb::ui
