#include "app/conversation/cells/reply/zorb_message_loading_view.h"

#include <gtest/gtest.h>

#include "platform/featureflags/parameter_stores.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

struct Fixture {
  ui::TestApp app;
  std::shared_ptr<ui::View> first = ui::View::make({0, 100, 390, 200});
  std::shared_ptr<ui::View> second = ui::View::make({0, 400, 390, 200});
  Fixture() {
    app.window().addSubview(first);
    app.window().addSubview(second);
  }
  std::shared_ptr<ZorbMessageLoadingView> make(bool showLine, featureflags::ParameterStore store = {}) {
    return std::make_shared<ZorbMessageLoadingView>(showLine, store, app.clock());
  }
  static bool lineShows(const ZorbMessageLoadingView& v) { return v.processingLabel()->alpha() == 1; }
};

TEST(ZorbMessageLoadingViewTest, LineAppearsAfterTheDelayFromTheLatestPlacementAndThenShimmers) {
  Fixture f;
  auto v = f.make(true);
  EXPECT_EQ(v->processingText(), "Processing...");
  EXPECT_EQ(v->showProcessingDelay(), 4.0);
  f.first->addSubview(v);
  f.app.advance(3.9);
  EXPECT_FALSE(Fixture::lineShows(*v));
  f.app.advance(0.2);
  EXPECT_TRUE(Fixture::lineShows(*v));
  f.app.advance(0.3);
  ASSERT_NE(v->processingLabel()->shimmerTimer, nullptr);
  EXPECT_EQ(v->processingLabel()->shimmerTimer->interval(), 2.5);
  EXPECT_NE(v->processingLabel()->shimmeringGradientView()->transform(), ui::AffineTransform{}) << "the first sweep ran at once";

  // A new superview hides the line and starts again.
  f.second->addSubview(v);
  EXPECT_FALSE(Fixture::lineShows(*v));
  EXPECT_EQ(v->processingLabel()->shimmerTimer, nullptr);
  f.app.advance(3.9);
  EXPECT_FALSE(Fixture::lineShows(*v));
  f.app.advance(0.2);
  EXPECT_TRUE(Fixture::lineShows(*v));

  // Placed again before its reveal, the line waits its delay from the new
  // placement, not the first; taken out (the reply took its place), its
  // reveal is called off.
  f.first->addSubview(v);
  f.app.advance(2);
  f.second->addSubview(v);
  f.app.advance(3.9);
  EXPECT_FALSE(Fixture::lineShows(*v));
  v->removeFromSuperview();
  f.app.advance(1);
  EXPECT_FALSE(Fixture::lineShows(*v));
}

// A cell kept off screen (its row out of the window) takes the loading
// view out of the window with it: the line's shimmer asks for no frames;
// back in the window the line still shows and shimmers on its old beat.
TEST(ZorbMessageLoadingViewTest, OutOfTheWindowTheLinesShimmerAsksForNoFrames) {
  Fixture f;
  auto v = f.make(true);
  f.first->addSubview(v);
  f.app.advance(4.5);
  ASSERT_TRUE(Fixture::lineShows(*v));
  ASSERT_NE(v->processingLabel()->shimmerTimer, nullptr);
  f.first->removeFromSuperview();
  f.app.advance(5);  // the sweep under way ends, the next tick finds no window
  EXPECT_TRUE(v->processingLabel()->shimmerTimer->isPaused());
  const std::uint64_t before = f.app.clock().timersRun();
  f.app.advance(10);
  EXPECT_EQ(f.app.clock().timersRun(), before) << "the shimmer still runs in no window";
  f.app.window().addSubview(f.first);
  EXPECT_TRUE(Fixture::lineShows(*v));
  EXPECT_FALSE(v->processingLabel()->shimmerTimer->isPaused()) << "back in the window the line shimmers again";
}

TEST(ZorbMessageLoadingViewTest, ParameterStoreSetsDelayAndTextAndCompanionsNeverShowTheLine) {
  Fixture f;
  auto v = f.make(true, featureflags::testing::parameterStore(
                            "conversation", R"({"message_show_still_loading_delay": 1.5, "still_loading_label": "Still on it"})"));
  EXPECT_EQ(v->processingLabel()->label()->text(), "Still on it");
  f.first->addSubview(v);
  f.app.advance(1.6);
  EXPECT_TRUE(Fixture::lineShows(*v));

  auto quiet = f.make(false);
  f.second->addSubview(quiet);
  f.app.advance(10);
  EXPECT_FALSE(Fixture::lineShows(*quiet));
  const double line = quiet->processingLabel()->sizeThatFits({1e6, 1e6}).height;
  EXPECT_GT(line, 0);
  EXPECT_EQ(quiet->sizeThatFits({358, 0}), (ui::Size{358, line + 36})) << "the hidden line still counts";
}

TEST(ZorbMessageLoadingViewTest, DotsSitInARowAndPulseAFifthOfASecondApart) {
  Fixture f;
  auto v = f.make(true);
  f.first->addSubview(v);
  v->setFrame({16, 0, 358, v->sizeThatFits({358, 0}).height});
  f.app.layout();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(v->dotViews()[i]->frame(), (ui::Rect{12.0 * i, 6, 6, 6}));
    EXPECT_EQ(v->dotViews()[i]->alpha(), 0.15);
    EXPECT_EQ(v->pulses()[i].key, "opacityAnimation" + std::to_string(i));
  }
  EXPECT_EQ(v->processingLabel()->frame().origin, (ui::Point{0, 36}));
  const auto& pulses = v->pulses();
  EXPECT_NEAR(pulses[1].beginTime - pulses[0].beginTime, 0.2, 1e-9);
  EXPECT_NEAR(pulses[2].beginTime - pulses[1].beginTime, 0.2, 1e-9);
  // Brightest one second after each begins, back to dim after two.
  for (const auto& p : pulses) {
    EXPECT_NEAR(p.opacityAt(p.beginTime + 1), 0.5, 1e-9);
    EXPECT_NEAR(p.opacityAt(p.beginTime + 2), 0.15, 1e-9);
    EXPECT_NEAR(p.opacityAt(p.beginTime + 3), 0.5, 1e-9);
  }
}

}  // namespace
}  // namespace zorb::conversation
