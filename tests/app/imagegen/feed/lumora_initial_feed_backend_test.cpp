// The initial feed against the development backend's media listing on
// loopback, through the engine's media posts.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "app/imagegen/feed/lumora_initial_feed.h"
#include "app/imagegen/feed/manager_feed_engine.h"
#include "fake_feed_engine.h"
#include "platform/http/url_session.h"
#include "platform/runtime/task_handle.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/feed_routes.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using backend::testing::value;

// Drives a real feed and its sections over media posts from a real development backend, with only
// the tile engine faked. A page request goes from the feed through the listing hook, where it is
// counted, to the media posts and then to the backend. Answers arrive in real time, so tests start
// a load and then wait with runUntil.
class LumoraInitialFeedBackendTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    signInWithGoogle(*backend_, "google-token-initial-feed");
    // Twenty-five posts are more than one page of 20, so the whole listing takes two requests: 20
    // posts, then 5.
    for (int i = 0; i < 25; ++i) {
      value(run(backend_->media().createMediaPost(MediaPostType::image,
                                          "https://img.example/public-" + std::to_string(i) + ".png")));
    }
    // The media posts are told the user is signed in whatever signedIn_ holds. That flag therefore
    // reaches only the feed, and the anonymous test exercises the feed's own check.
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
                [this](std::int32_t size, std::optional<std::string> cursor, MediaPostFilter filter) {
                  // Counted before the call is passed on, so a request counts even when the
                  // backend fails it.
                  ++requests_;
                  return posts_->listMediaPosts(size, std::move(cursor), std::move(filter));
                },
            .loadImage = {},
            .previews = nullptr,
            .gate = {},
            .record = [this](std::string name, auto) { events_.push_back(std::move(name)); },
            .print = [](std::string_view) {}});
  }
  // Spins the loop, testing the condition every 2 ms, until it holds or ten seconds have passed.
  // The condition is evaluated many times and once more at the end, so it must tolerate repeated
  // calls; false means the time ran out.
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    return done();
  }

  // Members are destroyed in reverse order, so the feed goes before the sections, engine and loop
  // it was built on. Keep this order when adding members.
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
  // The cursor handed back after 20 of the 25 posts is the text "20", which the next request
  // passes on.
  EXPECT_EQ(initial_->nextCursor(), "20");
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_initial_feed_loaded"}));

  initial_->loadNextPageIfIdle();
  // Waits for the second section, not just for any section, because the first one is already
  // there.
  ASSERT_TRUE(runUntil([&] { return sections_->promptSections().size() == 2; }));
  EXPECT_EQ(sections_->promptSections()[1]->tileCount(), 5);
  // The remaining 5 posts end the listing, so no cursor is left.
  EXPECT_EQ(initial_->nextCursor(), std::nullopt);
  EXPECT_EQ(requests_, 2);
}

TEST_F(LumoraInitialFeedBackendTest, AnAnonymousUserGetsNothing) {
  signedIn_ = false;
  initial_->loadInitialFeed();
  // The absence of a request cannot be waited for, so the loop simply runs for 300 ms, well inside
  // runUntil's ten seconds.
  const auto until = std::chrono::steady_clock::now() + 300ms;
  runUntil([&] { return std::chrono::steady_clock::now() >= until; });  // let any stray request run out
  EXPECT_EQ(requests_, 0);
  EXPECT_TRUE(sections_->promptSections().empty());
  EXPECT_FALSE(initial_->indicators().spinnerRunning);
}

TEST_F(LumoraInitialFeedBackendTest, SeededPublicPostsComeAfterTheNewerOnesAndTheirPicturesAreServed) {
  server_.seedPublicMediaPosts({{.isVideo = false, .url = "http://127.0.0.1/lumora/public/1.png"},
                                {.isVideo = true, .url = "http://127.0.0.1/lumora/public/2.mp4"}});
  // Asks the backend directly, without the feed. The limit of 40 exceeds the 25 + 2 posts, so a
  // single page holds them all.
  const auto listed = run(backend_->media().listMediaPosts(40, std::nullopt, std::nullopt));
  const auto& page = value(listed);
  ASSERT_EQ(page.posts.size(), 27u);
  // Newest first: the 25 made by the fixture, then the seeded, newest last-seeded.
  EXPECT_EQ(page.posts[25].mediaURL, "http://127.0.0.1/lumora/public/2.mp4");
  EXPECT_EQ(page.posts[25].mediaType, MediaPostType::video);
  EXPECT_EQ(page.posts[26].mediaURL, "http://127.0.0.1/lumora/public/1.png");
  // Both times are optional and are dereferenced below, so a missing one has to stop the test
  // here.
  ASSERT_TRUE(page.posts[26].createTime && page.posts[24].createTime);
  // Post 24 is the oldest made by the fixture, and the seeded post 26 must be older still.
  EXPECT_LT(page.posts[26].createTime->timeIntervalSinceReferenceDate(),
            page.posts[24].createTime->timeIntervalSinceReferenceDate());

  devbackend::DevWebServer web;
  devbackend::LumoraFeedPeer feed([](const auto&) { return std::optional<std::string>("user"); }, {});
  feed.serveOn(web);
  ASSERT_TRUE(web.start());
  http::UrlSession session;
  // One transfer, waited for on the test thread.
  auto get = [&](const std::string& url) -> Result<http::HttpResponse> {
    std::promise<Result<http::HttpResponse>> done;
    auto transfer = session.start(http::HttpRequest{.url = url},
                                  [&](Result<http::HttpResponse> r) { done.set_value(std::move(r)); });
    auto future = done.get_future();
    // The wait is bounded, so a server that never answers gives an error instead of hanging the
    // test.
    if (future.wait_for(10s) != std::future_status::ready) return Error("test", "no answer");
    transfer.release();
    return future.get();
  };
  auto picture = get(devbackend::LumoraFeedPeer::publicPictureURL(web, 7));
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture->statusCode, 200);
  // These are the first four bytes of the PNG signature. The hex escape ends at P, which is not a
  // hex digit.
  EXPECT_EQ(picture->body.substr(0, 4), "\x89PNG");
  // Asking for the same number twice must give identical bytes.
  EXPECT_EQ(picture->body, get(devbackend::LumoraFeedPeer::publicPictureURL(web, 7))->body);
  // The bad paths are a name that is not a number, a wrong extension, a step to the parent folder
  // and an eight-digit number.
  for (const char* bad : {"/lumora/public/x.png", "/lumora/public/1.jpg", "/lumora/public/../1.png",
                          "/lumora/public/12345678.png"}) {
    auto refused = get(web.baseURL() + bad);
    // An HTTP refusal is still a completed transfer: the result is ok and the 404 is found in its
    // status code.
    ASSERT_TRUE(refused.ok()) << bad;
    EXPECT_EQ(refused->statusCode, 404) << bad;
  }
}

}  // namespace
}  // namespace zorb::imagegen
