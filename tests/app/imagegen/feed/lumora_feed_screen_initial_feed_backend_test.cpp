// The feed screen over the real engine and the development backend's feed
// and RPC service on loopback, for a signed-in user: the public feed fills
// the empty screen once its view loads, and a new prompt's section is
// scrolled on screen below the older ones.
#include <gtest/gtest.h>

#include <chrono>

#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/image_generation_manager.h"
#include "app/imagegen/feed/lumora_feed_screen_backend_fixture.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using State = ImageGenerationConnectionState;

TEST_F(LumoraFeedScreenBackendTest, ASignedInUsersEmptyScreenShowsThePublicFeedOnceItsViewLoads) {
  for (int i = 0; i < 3; ++i) {
    backend::testing::value(backend::testing::run(backend_->media().createMediaPost(
        MediaPostType::image, "https://img.example/public-" + std::to_string(i) + ".png")));
  }
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty(); }));
  EXPECT_TRUE(sections().front()->isInitialFeed);
  EXPECT_EQ(sections().front()->tileCount(), 3);
  // The websocket waits for the image page.
  EXPECT_EQ(manager_->feed().isConnected.value(), State::disconnected);
}

TEST_F(LumoraFeedScreenBackendTest, ANewPromptsSectionIsScrolledOnScreenBelowTheOlderOnes) {
  for (int i = 0; i < 12; ++i) {
    backend::testing::value(backend::testing::run(backend_->media().createMediaPost(
        MediaPostType::image, "https://img.example/public-" + std::to_string(i) + ".png")));
  }
  signedIn_ = true;
  show();
  ASSERT_TRUE(runUntil([&] { return !sections().empty() && sections().front()->tileCount() > 0; }));
  page_.send(SidebarLayout::lumora);
  ASSERT_TRUE(runUntil([&] { return manager_->feed().isConnected.value() == State::connected; }));
  // The last section's first row is in; the feed scrolling near its end
  // may have asked for more rows since.
  auto finished = [&] {
    int done = 0;
    for (const auto& row : sections().back()->imageSections) {
      for (const auto& tile : row.imageCells) done += tile->image && tile->image->progress >= 100;
    }
    return done >= 4;
  };
  // Two prompts: the initial feed and their truncated sections reach past
  // the screen's bottom.
  for (const char* request : {"req-1", "req-2"}) {
    const auto prompt = manager_->sendTextPrompt(std::string("a blue heron ") + request, request);
    ASSERT_TRUE(runUntil([&] { return sections().back()->prompt.localID == prompt.localID && finished(); }));
  }
  app_->layout();
  ui::View* column = app_->find(ui::byId("lumoraFeed.column"));
  ASSERT_NE(column, nullptr);
  ASSERT_GT(app_->frameInWindow(*column).height(), 844.0 + 400);

  const auto prompt = manager_->sendTextPrompt("a grey heron", "req-3");
  auto newSection = [&]() -> std::optional<ui::Rect> {
    app_->layout();
    const auto shown = app_->findAll(ui::byId("lumoraFeed.section"));
    if (sections().back()->prompt.localID != prompt.localID || shown.size() != sections().size()) return std::nullopt;
    return app_->frameInWindow(*shown.back());
  };
  // The feed scrolls (animated) to the new section: its top comes on
  // screen, above its bottom safe area. (More rows that the scroll asked for
  // of the section above may push it down afterwards.)
  EXPECT_TRUE(runUntil([&] {
    auto frame = newSection();
    return frame && finished() && frame->minY() >= -0.5 && frame->minY() < 844 - 34;
  }));
  auto frame = newSection();
  ASSERT_TRUE(frame);
  EXPECT_TRUE(frame->intersects(ui::Rect{0, 0, 390, 844})) << frame->minY();
}

}  // namespace
}  // namespace zorb::imagegen
