// The initial feed: first page with its time limit, failures and retries,
// next pages and previews, on virtual time against a scripted listing.
#include "app/imagegen/feed/lumora_initial_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "app/ui/ui_platform_image.h"
#include "fake_feed_engine.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;
using Page = LumoraInitialFeed::Page;

// Builds a listed item with full progress; passing nullopt gives an item without a picture
// address.
LumoraImage listed(std::optional<std::string> url) {
  LumoraImage image;
  image.imageURL = std::move(url);
  image.progress = 100;
  image.gridIndex = 0;
  return image;
}

std::vector<LumoraImage> page(int count, const std::string& prefix = "https://img/") {
  std::vector<LumoraImage> out;
  for (int i = 0; i < count; ++i) out.push_back(listed(prefix + std::to_string(i) + ".jpg"));
  return out;
}

// One scripted answer of the listing: after `delay`, the page or an error.
struct Answer {
  // Zero skips the sleep altogether, so the answer is ready as soon as the request runs.
  std::chrono::milliseconds delay{0};
  backend::CallOutcome<Page> outcome;
};

// Tests queue answers, start a load and move the virtual clock, then look at the recorded cursors,
// events and printed lines. Each listing request takes one answer from the front of the queue, so
// answers must be queued in the order in which the requests will run.
class LumoraInitialFeedTest : public ::testing::Test {
 protected:
  LumoraInitialFeedTest() {
    sections_ = std::make_unique<LumoraFeedSections>(loop_, engine_, LumoraFeedSections::Host{});
    initial_ = std::make_unique<LumoraInitialFeed>(
        loop_, *sections_,
        LumoraInitialFeed::Services{
            .isSignedIn = [this] { return signedIn_; },
            .listMediaPosts =
                [this](std::int32_t size, std::optional<std::string> cursor, MediaPostFilter filter) {
                  // These checks run on every request, so each test that loads also verifies the
                  // page size and the public source.
                  EXPECT_EQ(size, 20);
                  EXPECT_EQ(filter.source, MediaPostSource::publicPosts);
                  // A request without a cursor is stored as nullopt, so the size of this list is
                  // the number of requests made so far.
                  cursors_.push_back(cursor);
                  // With nothing queued, the request gets an empty page without a cursor. The
                  // queue is tested again before the pop because popping an empty deque is
                  // undefined.
                  Answer answer = answers_.empty() ? Answer{0ms, Page{}} : std::move(answers_.front());
                  if (!answers_.empty()) answers_.pop_front();
                  return answerAfter(std::move(answer));
                },
            .loadImage = [this](LumoraImage item) { return picture(std::move(item)); },
            .previews = &previews_,
            .gate = [this](std::string_view) { return previewGate_; },
            .record = [this](std::string name, LumoraInitialFeed::Properties p) {
              events_.push_back(name);
              lastProperties_ = std::move(p);
            },
            .print = [this](std::string_view line) { printed_.emplace_back(line); }});
  }

  // Takes the answer by value so that the coroutine frame owns it; the listing hook's local is
  // gone long before a delayed answer is due.
  static runtime::Task<backend::CallOutcome<Page>> answerAfter(Answer answer) {
    if (answer.delay > 0ms) {
      // A sleep that is cut short becomes a canceled error, and the page is not delivered.
      auto slept = co_await runtime::sleep(answer.delay);
      if (!slept) co_return backend::BackendError(rpc::RpcError(rpc::Code::canceled));
    }
    co_return std::move(answer.outcome);
  }
  // Pictures of "slow" URLs take 100 ms; "none" URLs have none.
  static runtime::Task<std::optional<ui::Image>> picture(LumoraImage item) {
    // The URL is dereferenced unchecked, so the feed must leave out items without one before it
    // asks for pictures. The preview cases with missing URLs depend on this.
    if (item.imageURL->find("slow") != std::string::npos) co_await runtime::sleep(100ms);
    if (item.imageURL->find("none") != std::string::npos) co_return std::nullopt;
    // The picture is named after its URL, which lets the preview test tell which item it came
    // from.
    co_return ui::Image::fromPixels(ui::PixelBuffer(2, 3), 1, *item.imageURL);
  }
  std::size_t sectionCount() const { return sections_->promptSections().size(); }
  int tiles(std::size_t i) const { return sections_->promptSections().at(i)->tileCount(); }

  // The clock must be declared before the loop, which is constructed with a reference to it.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::FakeFeedEngine engine_;
  bool signedIn_ = true;
  bool previewGate_ = true;
  std::deque<Answer> answers_;
  std::vector<std::optional<std::string>> cursors_;
  // Starts at nullopt, which the tests read as nothing published.
  FeedPreviewSubject previews_{std::nullopt};
  std::vector<std::string> events_;
  LumoraInitialFeed::Properties lastProperties_;
  std::vector<std::string> printed_;
  std::unique_ptr<LumoraFeedSections> sections_;
  std::unique_ptr<LumoraInitialFeed> initial_;
};

TEST_F(LumoraInitialFeedTest, OnlySignedInUsersGetTheInitialFeed) {
  signedIn_ = false;
  initial_->loadInitialFeed();
  loop_.advance(1s);
  EXPECT_TRUE(cursors_.empty());
  EXPECT_FALSE(initial_->indicators().spinnerRunning);
  EXPECT_EQ(initial_->indicators().errorAlpha, 0);
  EXPECT_EQ(sectionCount(), 0u);
}

TEST_F(LumoraInitialFeedTest, TheFirstPageBecomesARoundedSectionAndLaterPagesFollow) {
  // The 200 ms delay leaves a stretch in which the loading state can be seen before the page
  // arrives.
  answers_.push_back({200ms, Page{"c1", page(5)}});
  initial_->loadInitialFeed();
  // The spinner and the loading flag are set inside the call itself, before the loop has run.
  EXPECT_TRUE(initial_->indicators().spinnerRunning);
  EXPECT_TRUE(initial_->isLoadingFirstPage());
  loop_.advance(200ms);
  ASSERT_EQ(sectionCount(), 1u);
  // Refers to the section itself, not to its entry in the list, so it can still be compared after
  // the second page is appended.
  const auto& first = *sections_->promptSections()[0];
  EXPECT_TRUE(first.isInitialFeed);
  EXPECT_TRUE(first.isTruncated);
  EXPECT_FALSE(first.hasPlaceholderRow);
  EXPECT_EQ(first.topCornerRadius, 32);
  EXPECT_EQ(tiles(0), 5);
  EXPECT_FALSE(initial_->indicators().spinnerRunning);
  EXPECT_FALSE(initial_->isLoadingFirstPage());
  EXPECT_EQ(initial_->nextCursor(), "c1");
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_initial_feed_loaded"}));

  answers_.push_back({300ms, Page{std::nullopt, page(3, "https://img/b")}});
  initial_->loadNextPageIfIdle();
  initial_->loadNextPageIfIdle();  // one at a time
  loop_.advance(300ms);
  // Three loads made two requests: the repeated next-page call found one already running and was
  // ignored.
  EXPECT_EQ(cursors_, (std::vector<std::optional<std::string>>{std::nullopt, "c1"}));
  ASSERT_EQ(sectionCount(), 2u);
  // Only the first section has rounded top corners, 32 against 0 here, so later pages join on
  // without a visible break.
  EXPECT_EQ(sections_->promptSections()[1]->topCornerRadius, 0);
  EXPECT_NE(sections_->promptSections()[1]->prompt.localID, first.prompt.localID);
  EXPECT_FALSE(initial_->initialFeedIsLoading());

  // Without a cursor the next page is asked for without one.
  initial_->loadNextPageIfIdle();
  // No answer is queued, so this request gets the default empty page; only its cursor matters.
  loop_.advance(1ms);
  EXPECT_EQ(cursors_.back(), std::nullopt);
}

TEST_F(LumoraInitialFeedTest, AFeedGoneBeforeItsLoadStartsAsksNothing) {
  initial_->loadInitialFeed();
  // Gone before the loop's next turn, when the load would start.
  initial_.reset();
  // Gives the deferred start its turn. It must notice that the feed is gone and neither use it nor
  // call the listing.
  loop_.advance(1s);
  EXPECT_TRUE(cursors_.empty());
}

// An empty page counts as success: a section with no tiles is added and the loaded event is
// recorded, not the error event.
TEST_F(LumoraInitialFeedTest, AnEmptyFirstPageStillAddsItsSection) {
  answers_.push_back({0ms, Page{std::nullopt, {}}});
  initial_->loadInitialFeed();
  loop_.runUntilIdle();
  EXPECT_EQ(sectionCount(), 1u);
  EXPECT_EQ(tiles(0), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_initial_feed_loaded"}));
}

TEST_F(LumoraInitialFeedTest, AListingSlowerThanTenSecondsFailsAndItsAnswerIsDropped) {
  // The answer is due at 11 s, one second after the limit, so the failure has to come from the
  // limit itself.
  answers_.push_back({11s, Page{std::nullopt, page(4)}});
  initial_->loadInitialFeed();
  // Pins the limit to the millisecond: no failure at 9,999 ms, failure at 10,000 ms.
  loop_.advance(9999ms);
  EXPECT_FALSE(initial_->initialFeedDidFail());
  loop_.advance(1ms);
  EXPECT_TRUE(initial_->initialFeedDidFail());
  EXPECT_EQ(initial_->indicators().errorAlpha, 1);
  EXPECT_EQ(initial_->indicators().errorAnimation, 0.5);
  EXPECT_FALSE(initial_->indicators().spinnerRunning);
  EXPECT_EQ(events_, (std::vector<std::string>{"image_feed_initial_feed_error"}));
  EXPECT_EQ(lastProperties_["errorCode"], "1");  // canceled
  ASSERT_FALSE(printed_.empty());
  EXPECT_TRUE(printed_.back().starts_with("Could not load initial items: "));
  // Moves on to 15 s, past the moment the answer was due, to show that a late page adds no section
  // after the failure.
  loop_.advance(5s);
  EXPECT_EQ(sectionCount(), 0u);
}

TEST_F(LumoraInitialFeedTest, AFailingListingFailsAtOnce) {
  // An unavailable code with this message must be reported as a client error.
  answers_.push_back({0ms, backend::BackendError(rpc::RpcError(rpc::Code::unavailable, "client is not connected"))});
  initial_->loadInitialFeed();
  loop_.runUntilIdle();
  EXPECT_TRUE(initial_->initialFeedDidFail());
  EXPECT_EQ(lastProperties_["isClientError"], "true");
  // Only the presence of the description is checked, so its wording may change.
  EXPECT_TRUE(lastProperties_.count("readableDescription"));
}

TEST_F(LumoraInitialFeedTest, OverlappingFirstPageLoadsAddOneSection) {
  answers_.push_back({3s, Page{std::nullopt, page(2, "https://img/old")}});
  answers_.push_back({1s, Page{std::nullopt, page(4, "https://img/new")}});
  initial_->loadInitialFeed();
  // Lets the first load take the first answer before the second load starts. The first is then due
  // at 3 s and the second at 500 ms + 1 s = 1.5 s.
  loop_.advance(500ms);
  initial_->loadInitialFeed();
  loop_.advance(10s);
  ASSERT_EQ(sectionCount(), 1u);
  // Four tiles identify the newer load's page; the older page of two, due later, is dropped.
  EXPECT_EQ(tiles(0), 4);
  // Being replaced by a newer load does not count as a failure.
  EXPECT_FALSE(initial_->initialFeedDidFail());
}

// The automatic retry needs both an earlier failure and an empty feed, while the button needs only
// the failure. The rows share one feed, so its state is cleared before each.
TEST_F(LumoraInitialFeedTest, RetriesRunOnlyAfterAFailure) {
  static const struct {
    const char* name;
    bool failed;
    bool withSection;
    bool viaButton;
    bool loads;
  } cases[] = {
      {"page shown, failed, empty feed", true, false, false, true},
      {"page shown, failed, sections present", true, true, false, false},
      {"page shown, not failed", false, false, false, false},
      {"button, failed, sections present", true, true, true, true},
      {"button, not failed", false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sections_->removeAll();
    initial_->reset();
    printed_.clear();
    // The section is added by hand before the load fails, as any section at all is enough to hold
    // back the automatic retry.
    if (c.withSection) sections_->appendSection(std::make_shared<FeedPromptSection>(LumoraPrompt{}, false));
    if (c.failed) {
      answers_.push_back({0ms, backend::BackendError(std::string("offline"))});
      initial_->loadInitialFeed();
      loop_.runUntilIdle();
      ASSERT_TRUE(initial_->initialFeedDidFail());
    }
    // The cursor list is not cleared between rows, so the retry's requests are counted as a
    // difference.
    const auto before = cursors_.size();
    if (c.viaButton) {
      initial_->retryTapped();
    } else {
      initial_->retryInitialFeedIfNeeded();
    }
    loop_.runUntilIdle();
    EXPECT_EQ(cursors_.size() - before, c.loads ? 1u : 0u);
    if (c.loads) {
      // The retry finds no queued answer and gets the default empty page, so it succeeds and the
      // error stays hidden.
      EXPECT_EQ(initial_->indicators().errorAlpha, 0);
      if (!c.viaButton) {
        EXPECT_EQ(printed_.back(), "Retrying lumora feed load after previous failure");
      }
    }
  }
}

TEST_F(LumoraInitialFeedTest, ANextPageFailureIsOnlyPrintedAndTheSameCursorIsTriedAgain) {
  answers_.push_back({0ms, Page{"c7", page(2)}});
  initial_->loadInitialFeed();
  loop_.runUntilIdle();
  answers_.push_back({0ms, backend::BackendError(std::string("offline"))});
  initial_->loadNextPageIfIdle();
  loop_.runUntilIdle();
  // The loading flag must be cleared on failure too, otherwise the next call would take the feed
  // for busy and do nothing.
  EXPECT_FALSE(initial_->initialFeedIsLoading());
  EXPECT_TRUE(printed_.back().starts_with("Could not load initial items: "));
  EXPECT_EQ(sectionCount(), 1u);
  initial_->loadNextPageIfIdle();
  loop_.runUntilIdle();
  // The failed request left the cursor at c7, so the same page is asked for again and none is
  // skipped.
  EXPECT_EQ(cursors_, (std::vector<std::optional<std::string>>{std::nullopt, "c7", "c7"}));
}

TEST_F(LumoraInitialFeedTest, PreviewsAreTheFirstTwoPicturesAmongTheFirstTenItems) {
  // Reads the picture names from the published list. Both std::get and the reference dynamic_cast
  // throw on any other kind of content, which fails the test.
  auto ids = [](const std::vector<FeedPreviewURL>& list) {
    std::vector<std::string> names;
    for (const auto& p : list) {
      names.push_back(
          dynamic_cast<const appui::UIPlatformImage&>(*std::get<FeedPreviewURL::Image>(p.content).image).image().name());
    }
    return names;
  };
  // Ten items without URLs fill the whole range searched for previews, so the one appended below
  // in eleventh place lies just outside it.
  std::vector<LumoraImage> noURLs(10, listed(std::nullopt));
  auto lateURLs = noURLs;
  lateURLs.push_back(listed("https://img/late.jpg"));
  // The item without a URL is passed over, so slow and fast are the first two candidates. Fast
  // arrives at once and slow after 100 ms, hence the published order. Third would also arrive
  // before slow but is left out: item order decides which two are chosen, arrival decides their
  // order.
  auto mixed = std::vector<LumoraImage>{listed(std::nullopt), listed("https://img/slow.jpg"),
                                        listed("https://img/fast.jpg"), listed("https://img/third.jpg")};
  const struct {
    const char* name;
    bool gate;
    std::vector<LumoraImage> items;
    std::optional<std::vector<std::string>> published;
  } cases[] = {
      {"gate off", false, page(3), std::nullopt},
      {"no URLs among the first ten", true, noURLs, std::nullopt},
      {"URLs only from the eleventh", true, lateURLs, std::nullopt},
      {"no picture obtained", true, {listed("https://img/none.jpg")}, std::nullopt},
      {"the first two, as they arrive", true, mixed,
       std::vector<std::string>{"https://img/fast.jpg", "https://img/slow.jpg"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier row may have published, since most rows expect nothing.
    previews_.send(std::nullopt);
    sections_->removeAll();
    previewGate_ = c.gate;
    answers_.push_back({0ms, Page{std::nullopt, c.items}});
    initial_->loadInitialFeed();
    // One second is ample for the 100 ms picture.
    loop_.advance(1s);
    // The section must appear in every row, whether or not previews are published.
    ASSERT_EQ(sectionCount(), 1u);
    ASSERT_EQ(previews_.value().has_value(), c.published.has_value());
    if (c.published) {
      EXPECT_EQ(ids(*previews_.value()), *c.published);
    }
  }
}

}  // namespace
}  // namespace zorb::imagegen
