#include "app/markdown/selectable_views/old_content_loader.h"

#include <gtest/gtest.h>

#include "app/markdown/manual_queue.h"
#include "platform/runtime/main_loop.h"

namespace zorb::markdown {
namespace {

using namespace std::chrono_literals;

using testing::ManualQueue;

// The "view" is the prepared text the render was given.
using View = std::string;
using Loader = OldContentLoader<View>;

class OldContentLoaderTest : public ::testing::Test {
 protected:
  std::shared_ptr<Loader> makeLoader() {
    return Loader::create({render_, output_, preload_, main_}, clock_,
                          [](const std::string& text, const RendererConfiguration&) { return text; },
                          [this](const std::string& line) { logged_.push_back(line); });
  }

  // Must stay the first member: the loop and the queues below are constructed from it.
  runtime::VirtualClock clock_;
  runtime::MainLoop main_{clock_};
  ManualQueue render_{clock_}, output_{clock_}, preload_{clock_};
  std::vector<std::string> logged_;
};

TEST_F(OldContentLoaderTest, AnOlderStreamingResultNeverReplacesANewerOne) {
  auto loader = makeLoader();
  std::vector<std::string> shown, loaded;
  auto s1 = loader->asyncLoadedView.sink([&](const Loader::ViewResult& r) { shown.push_back(r.view); });
  auto s2 = loader->viewLoaded.sink([&](const std::string& id) { loaded.push_back(id); });

  loader->loadStreamingView("Hello", "m1", RendererConfiguration::shared());
  // Moves the clock so that the two requests carry different times and can be told apart as older
  // and newer.
  clock_.advance(10ms);
  loader->loadStreamingView("Hello world\n-", "m1", RendererConfiguration::shared());
  // The later request finishes first; the earlier one then arrives late.
  render_.runAt(1);
  // Lets the newer result pass the output step before the older one has even been rendered.
  output_.drain();
  render_.drain();
  output_.drain();
  main_.runUntilIdle();
  // The final hyphen is dropped before rendering, but the newline in front of it stays.
  EXPECT_EQ(shown, std::vector<std::string>{"Hello world\n"});
  EXPECT_EQ(loaded, std::vector<std::string>{"m1"});
  EXPECT_EQ(logged_, std::vector<std::string>{"<ContentLoader> Discard wasted call."});

  // Other messages are stamped on their own.
  loader->loadStreamingView("Other", "m2", RendererConfiguration::shared());
  render_.drain();
  output_.drain();
  main_.runUntilIdle();
  EXPECT_EQ(shown.back(), "Other");
}

TEST_F(OldContentLoaderTest, NothingIsPublishedForALoaderThatWentAway) {
  auto loader = makeLoader();
  bool published = false;
  auto s = loader->privateViewLoaded.sink([&](const View&) { published = true; });
  loader->loadView("text", RendererConfiguration::shared());
  loader->loadStreamingView("text", "m1", RendererConfiguration::shared());
  // Drops the test's reference while both jobs are still queued, so they run after the loader has
  // gone.
  loader.reset();
  render_.drain();
  output_.drain();
  main_.runUntilIdle();
  EXPECT_FALSE(published);
}

TEST_F(OldContentLoaderTest, PreloadStopsAtTheFirstCachedMessage) {
  auto loader = makeLoader();
  // The cache is static and outlives any loader, so it is emptied here and again at the end to
  // keep entries from leaking between tests.
  Loader::viewCache().clear();
  loader->preload({{"a", "one $x$"}, {"b", "two"}});
  preload_.drain();
  main_.runUntilIdle();
  ASSERT_EQ(Loader::viewCache().size(), 2u);
  // The key pairs the message id with the prepared text, in which $x$ has become inline code with
  // \( and \) around it. The raw source would not find the entry.
  EXPECT_EQ(Loader::viewCache().at({"a", "one `\\(x\\)`"}), "one `\\(x\\)`");

  loader->preload({{"b", "two"}, {"c", "three"}});
  // "c" is not cached, yet it is not queued either, because the check ends at "b".
  EXPECT_TRUE(preload_.jobs.empty()) << "the cached first message stops the preload";
  Loader::viewCache().clear();
}

}  // namespace
}  // namespace zorb::markdown
