// The initial feed against the development backend's media listing on
// loopback, through the engine's media posts.
#include <gtest/gtest.h>

#include <chrono>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/feed/lumora_initial_feed.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "fake_feed_engine.h"
#include "platform/runtime/task_handle.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using backend::testing::value;

class LumoraInitialFeedBackendTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signInWithGoogle(*backend_, "google-token-initial-feed");
    for (int i = 0; i < 25; ++i) {
      value(run(backend_->createMediaPost(zorb_api::MEDIA_POST_TYPE_IMAGE,
                                          "https://img.example/public-" + std::to_string(i) + ".png")));
    }
    posts_ = std::make_unique<LumoraMediaPosts>(
        loop_, LumoraMediaPosts::Services{.backend = [this] { return backend_; },
                                          .isSignedIn = [] { return true; },
                                          .videoCacheFolder = std::nullopt,
                                          .recordEvent = [](const FeedAnalyticsEvent&) {},
                                          .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                                         .print = [](std::string_view) {}}});
    sections_ = std::make_unique<LumoraFeedSections>(loop_, engine_, LumoraFeedSections::Host{});
    initial_ = std::make_unique<LumoraInitialFeed>(
        loop_, *sections_,
        LumoraInitialFeed::Services{
            .isSignedIn = [this] { return signedIn_; },
            .listMediaPosts =
                [this](std::int32_t size, std::optional<std::string> cursor, zorb_api::ListMediaPostsFilter filter) {
                  ++requests_;
                  return posts_->listMediaPosts(size, std::move(cursor), std::move(filter));
                },
            .loadImage = {},
            .previews = nullptr,
            .gate = {},
            .record = [this](std::string name, auto) { events_.push_back(std::move(name)); },
            .print = [](std::string_view) {}});
  }
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }

  runtime::MainLoop loop_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::unique_ptr<LumoraMediaPosts> posts_;
  testing::FakeFeedEngine engine_;
  std::unique_ptr<LumoraFeedSections> sections_;
  std::unique_ptr<LumoraInitialFeed> initial_;
  bool signedIn_ = true;
  int requests_ = 0;
  std::vector<std::string> events_;
};

TEST_F(LumoraInitialFeedBackendTest, ASignedInUserGetsThePublicFeedPageByPage) {
  initial_->loadInitialFeed();
  ASSERT_TRUE(runUntil([&] { return !sections_->promptSections().empty(); }));
  EXPECT_EQ(sections_->promptSections()[0]->tileCount(), 20);
  EXPECT_EQ(initial_->nextCursor(), "20");
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_initial_feed_loaded"}));

  initial_->loadNextPageIfIdle();
  ASSERT_TRUE(runUntil([&] { return sections_->promptSections().size() == 2; }));
  EXPECT_EQ(sections_->promptSections()[1]->tileCount(), 5);
  EXPECT_EQ(initial_->nextCursor(), std::nullopt);
  EXPECT_EQ(requests_, 2);
}

TEST_F(LumoraInitialFeedBackendTest, AnAnonymousUserGetsNothing) {
  signedIn_ = false;
  initial_->loadInitialFeed();
  const auto until = std::chrono::steady_clock::now() + 300ms;
  runUntil([&] { return std::chrono::steady_clock::now() >= until; });  // let any stray request run out
  EXPECT_EQ(requests_, 0);
  EXPECT_TRUE(sections_->promptSections().empty());
  EXPECT_FALSE(initial_->indicators().spinnerRunning);
}

}  // namespace
}  // namespace zorb::imagegen
