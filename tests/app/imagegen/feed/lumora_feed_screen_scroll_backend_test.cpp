// The feed screen's scroll view dragged by a finger in a test window, over
// the real engine and the development backend's feed and RPC service on
// loopback: near the end of the public feed its next page comes; the
// camera-roll strip is in view until the feed scrolls past it; over a
// prompt's section more of its images are asked for, and every drawn
// section is told the part of the scroll view it shows, from its own top.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_camera_roll_view_model.h"
#include "app/imagegen/feed/lumora_feed_screen_backend_fixture.h"
#include "platform/photos/photo_library.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/scroll_view.h"

namespace zorb::imagegen {
namespace {

using State = ImageGenerationConnectionState;

// A section's view standing in for the viewer's: as tall as its tiles in
// rows of three under a header, keeping the visible part it was last told.
class RecordingSectionView final : public FeedSectionView {
 public:
  std::shared_ptr<ui::View> view() const override { return view_; }
  void update(const FeedPromptSection& section) override { tiles_ = section.tileCount(); }
  double fittingHeight(double width) override {
    return FeedPromptSection::kHeaderHeight + std::ceil(tiles_ / 3.0) * width / 3 * 1.5;
  }
  void updateLayoutForScroll(double top, double height) override { visible = std::pair{top, height}; }
  void endEditing() override {}

  std::optional<std::pair<double, double>> visible;

 private:
  std::shared_ptr<ui::View> view_ = std::make_shared<ui::View>();
  int tiles_ = 0;
};

class FeedScrollTest : public LumoraFeedScreenBackendTest {
 protected:
  FeedScrollTest() { appOnManualClock_ = true; }
  // Public posts of pictures the web server draws.
  void publish(int posts) {
    for (int i = 0; i < posts; ++i) {
      backend::testing::value(backend::testing::run(backend_->media().createMediaPost(
          MediaPostType::image, web_.baseURL() + "/lumora/public/" + std::to_string(i) + ".png")));
    }
  }
  ui::ScrollView& scrollView() {
    app_->layout();
    auto* scroll = dynamic_cast<ui::ScrollView*>(app_->find(ui::byType("ScrollView")));
    EXPECT_NE(scroll, nullptr);
    return *scroll;
  }
  // A finger drags the feed up (down for a negative distance) by
  // `distance` points and lets it settle.
  void dragUp(double distance) {
    app_->drag(scrollView(), {0, -distance}, 0.3);
    app_->advance(2);
  }
};

TEST_F(FeedScrollTest, DraggingNearTheEndOfThePublicFeedBringsItsNextPage) {
  publish(30);
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty() && sections().front()->tileCount() > 0; }));
  app_->layout();
  ASSERT_EQ(sections().size(), 1u) << "nothing scrolled: no next page";
  EXPECT_EQ(sections().front()->tileCount(), LumoraInitialFeed::kPageSize);

  dragUp(200);
  ASSERT_TRUE(runUntil([&] { return sections().size() == 2 && sections().back()->tileCount() > 0; }));
  EXPECT_TRUE(sections().back()->isInitialFeed);
  EXPECT_EQ(sections().back()->tileCount(), 30 - LumoraInitialFeed::kPageSize);
}

TEST_F(FeedScrollTest, TheCameraRollStripIsInViewUntilTheFeedScrollsPastIt) {
  runtime::ThreadPool pool(1, loop_);
  photos::PhotoLibrary library(home_ / "PhotoLibrary");
  LumoraCameraRollViewModel roll(loop_, pool, library, {});
  cameraRoll_ = &roll;
  // The screen goes before the model it borrows, however the test ends.
  std::shared_ptr<void> closeScreen(nullptr, [this](void*) {
    app_.reset();
    screen_.reset();
  });
  publish(30);
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty() && sections().front()->tileCount() > 0; }));
  app_->layout();
  ui::View* strip = app_->find(ui::byId("cameraRoll"));
  ASSERT_NE(strip, nullptr);
  const double stripHeight = app_->frameInWindow(*strip).height();
  ASSERT_GT(stripHeight, 40);
  std::vector<bool> inView;
  auto subscription = manager_->signals().cameraRollViewInView().sink([&](bool shown) { inView.push_back(shown); });
  inView.clear();

  dragUp(stripHeight + 100);
  ASSERT_GT(scrollView().contentOffset().y, stripHeight);
  dragUp(-(stripHeight + 400));
  ASSERT_LT(scrollView().contentOffset().y, stripHeight);
  EXPECT_EQ(inView, (std::vector<bool>{false, true})) << "sent on each change only";
}

TEST_F(FeedScrollTest, DraggedSectionsFollowTheVisiblePartAndTheLastPromptAsksForMore) {
  sectionViews_.make = [](const FeedPromptSection&, FeedSectionCalls) -> std::shared_ptr<FeedSectionView> {
    return std::make_shared<RecordingSectionView>();
  };
  publish(6);
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty() && sections().front()->tileCount() > 0; }));
  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  for (const char* request : {"req-1", "req-2"}) {
    const auto prompt = manager_->sendTextPrompt(std::string("a blue heron ") + request, request);
    ASSERT_TRUE(runUntil([&] {
      return sections().back()->prompt.localID == prompt.localID && sections().back()->tileCount() >= 4;
    }));
  }
  // From the top, where the feed's own scroll to the new section is cut short.
  {
    ui::ScrollView& scroll = scrollView();
    scroll.setContentOffset(scroll.minimumContentOffset(), false);
  }
  std::vector<bool> loading;
  auto subscription = manager_->feed().isLoading.sink([&](bool on) { loading.push_back(on); });
  loading.clear();

  dragUp(300);
  EXPECT_NE(std::find(loading.begin(), loading.end(), true), loading.end()) << "more images asked for";
  ui::ScrollView& scroll = scrollView();
  ASSERT_GT(scroll.contentOffset().y, 100);
  for (const auto& section : sections()) {
    auto* shown = dynamic_cast<RecordingSectionView*>(section->sectionView.get());
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(shown->visible) << section->prompt.localID << " was never told where it shows";
    const double top = shown->view()->convert(shown->view()->bounds(), &scroll).minY();
    EXPECT_NEAR(shown->visible->first, scroll.contentOffset().y - top, 0.5) << section->prompt.localID;
    EXPECT_DOUBLE_EQ(shown->visible->second, scroll.bounds().height());
  }
}

}  // namespace
}  // namespace zorb::imagegen
