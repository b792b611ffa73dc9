// The library screen on the engine's saved media, signed in against the
// development backend on loopback: the first page newest first, and one
// next-page request per scroll past the threshold.
#include "app/imagegen/library/library_engine_link.h"

#include <gtest/gtest.h>

#include <chrono>

#include "api/backend/backend_fixture.h"
#include "api/backend/outcome_helpers.h"
#include "app/imagegen/engine/lumora_media_posts.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/window.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using backend::testing::run;
using backend::testing::value;

// Members are destroyed in reverse order, so the posts go before the backend and the loop they
// use. Keep the loop declared first.
class LibraryEngineLinkTest : public backend::testing::BackendFixture {
 protected:
  void SetUp() override {
    BackendFixture::SetUp();
    backend_ = makeBackend();
    // The sign-in comes before the posts are made, because their isSignedIn callback below answers
    // true without asking the backend.
    signInWithGoogle(*backend_, "google-token-library");
    posts_ = std::make_unique<LumoraMediaPosts>(
        loop_, LumoraMediaPosts::Services{.backend = [this] { return backend_; },
                                          .isSignedIn = [] { return true; },
                                          .videoCacheFolder = std::nullopt,
                                          .recordEvent = [](const FeedAnalyticsEvent&) {},
                                          .log = FeedLog{.log = [](std::string_view, telemetry::LogLevel) {},
                                                         .print = [](std::string_view) {}}});
  }
  // Runs the loop until the condition holds or ten seconds have passed, and returns whether it
  // holds. Call it from outside the loop, since it starts and stops the loop itself.
  template <class F>
  bool runUntil(F done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is polled every 2 ms on the loop's own thread, between its other work. The
    // callback refers to locals of this function.
    auto timer = loop_.scheduleTimer(2ms, true, [&] {
      if (done() || std::chrono::steady_clock::now() > deadline) loop_.stop();
    });
    loop_.run();
    // Asked once more, because the loop also stops at the deadline: a timeout then returns false
    // and fails the caller's assertion.
    return done();
  }
  // Posts are created and liked one after the other, each waiting for its answer, so the order of
  // the likes is the order of the numbers.
  void likedPosts(int count) {
    for (int i = 0; i < count; ++i) {
      auto created = value(run(backend_->media().createMediaPost(MediaPostType::image,
                                                         "https://assets.zorb.dev/i/" + std::to_string(i) + ".png")));
      value(run(backend_->media().likeMediaPost(created.id)));
    }
  }

  runtime::MainLoop loop_;
  std::shared_ptr<backend::ZorbBackend> backend_;
  std::unique_ptr<LumoraMediaPosts> posts_;
};

TEST_F(LibraryEngineLinkTest, FirstPageNewestFirstThenOnePagePerScroll) {
  // With pages of 20, 45 posts leave something to load after the second page, so a surplus request
  // would have posts to bring.
  likedPosts(45);
  ui::ManualTimeline clock;
  auto window = ui::Window::make({390, 844}, {47, 0, 34, 0}, clock);
  LibraryEngineLink link(loop_, *posts_);
  // The view is built from the link's services and then handed back to the link, so both
  // directions are joined before the first layout.
  auto library = std::make_shared<LumoraLibraryView>(link.services(clock));
  link.attach(library);
  library->setFrame(window->bounds());
  window->addSubview(library);
  window->layoutIfNeeded();
  EXPECT_TRUE(library->visibleViews().empty());

  // The reload is a coroutine-like task on the loop and makes progress only while runUntil runs
  // that loop.
  auto reload = runtime::spawn(loop_, posts_->reloadSavedPosts());
  ASSERT_TRUE(runUntil([&] { return reload.isDone(); }));
  ASSERT_EQ(posts_->savedPosts().size(), 20u);
  // Grid index 0 (top left) shows the last element of the saved list.
  const std::string newest = libraryTileKey(posts_->savedPosts().back().image);
  ASSERT_TRUE(library->visibleViews().count(newest));
  EXPECT_EQ(library->visibleViews().at(newest)->frame().origin, (ui::Point{0, 0}));

  // Scroll to the end of what is loaded: one request, then the list grows.
  const double end = library->scrollView()->contentSize().height - library->scrollView()->bounds().height();
  // The offset that puts the last row at the bottom edge is the content height less the visible
  // height. Loading starts within this call, before the loop runs again.
  library->scrollView()->setContentOffset({0, end});
  EXPECT_TRUE(library->isLoadingMore());
  // A second scroll past the threshold while the first request is still open must not ask again.
  library->scrollView()->setContentOffset({0, end + 10});
  ASSERT_TRUE(runUntil([&] { return !library->isLoadingMore(); }));
  // One more page makes 20 + 20. A second request could have brought the remaining 5 and made it
  // 45.
  EXPECT_EQ(posts_->savedPosts().size(), 40u);
  EXPECT_GT(library->scrollView()->contentSize().height, end + library->scrollView()->bounds().height());
}

}  // namespace
}  // namespace zorb::imagegen
