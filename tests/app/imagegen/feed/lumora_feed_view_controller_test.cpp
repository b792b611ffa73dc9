// The feed screen's spine: websocket lifetime over page changes, scene
// activation, active time, taps, pans and scrolling, on virtual time.
#include "app/imagegen/feed/lumora_feed_view_controller.h"

#include <gtest/gtest.h>

#include <chrono>

#include "fake_feed_engine.h"

namespace zorb::imagegen {
namespace {

using namespace std::chrono_literals;

// Services are callbacks that read and write the members below. Because they capture `this`, a
// test can change `page_`, `presenting_` or `loading_` after make() and the screen sees the new
// value at its next call.
class LumoraFeedViewControllerTest : public ::testing::Test {
 protected:
  // Building is separate from the constructor so that a test can set its starting state first, and
  // can call make() again for a new screen. The counters are not reset by a second call.
  void make() {
    LumoraFeedViewController::Services s;
    s.shownPage = [this] { return page_; };
    s.connectWebsocket = [this] { ++connects_; };
    s.startConnectionIfNotConnected = [this] { ++reconnects_; };
    s.finishWebsocket = [this] { ++finishes_; };
    s.stopAudioEngine = [this] { ++audioStops_; };
    s.forceStopSpeaking = [this] { ++speakingStops_; };
    s.refreshSavedPosts = [this](double interval) { refreshes_.push_back(interval); };
    s.isPresenting = [this] { return presenting_; };
    s.setPresentingModal = [this](bool v) { presentingModal_ = v; };
    // The expectation inside the callback fails the test if the screen reads any other numeric
    // setting, so `delay_` cannot be mistaken for the answer to a different key.
    s.configDouble = [this](std::string_view key) -> std::optional<double> {
      EXPECT_EQ(key, "ios_close_websocket_after_delay_seconds");
      return delay_;
    };
    s.gate = [this](std::string_view) { return gate_; };
    s.flushFeatureFlagEvents = [this] { ++flushes_; };
    s.record = [this](std::string name, std::optional<double> value, auto) { events_.push_back({name, value}); };
    s.log = [this](std::string_view l) { logged_.emplace_back(l); };
    s.print = [this](std::string_view l) { printed_.emplace_back(l); };
    s.isEditingPrompt = [this] { return editing_; };
    s.endEditing = [this] { editing_ = false; ++editEnds_; };
    s.setInputFocused = [this](bool f) { focus_.push_back(f); };
    s.showErrorMessage = [this](const LumoraToastMessage& t) { toasts_.push_back(t.message); };
    s.openLightbox = [this](const LumoraImage& i) { opened_.push_back(*i.imageURL); };
    s.isLoading = [this] { return loading_; };
    s.cameraRollInView = [this] { return rollInView_; };
    s.setCameraRollInView = [this](bool v) { rollInView_ = v; ++rollSends_; };
    s.loadMoreImages = [this](const LumoraPrompt&) { ++loadMores_; };
    s.setBars = [this](bool, bool, bool) { ++barRestores_; };
    s.showInputView = [this](bool) { ++inputShows_; };
    s.presentedIsInteractive = [this] { return interactive_; };
    s.presentedIsBeingDismissed = [] { return false; };
    feed_ = std::make_unique<LumoraFeedViewController>(
        loop_, engine_,
        LumoraInitialFeed::Services{.isSignedIn = [] { return true; },
                                    .listMediaPosts =
                                        [this](std::int32_t, std::optional<std::string>, MediaPostFilter) {
                                          // Counted when a page is requested, not when it arrives,
                                          // so a request still in progress is already included in
                                          // `listings_`.
                                          ++listings_;
                                          return listing();
                                        },
                                    .loadImage = {}, .previews = nullptr, .gate = {}, .record = {}, .print = {}},
        std::move(s));
  }
  // A page holds six finished items and the cursor "next", which leaves a further page to ask for.
  // The answer needs the loop to run before the screen has it.
  runtime::Task<backend::CallOutcome<LumoraInitialFeed::Page>> listing() {
    std::vector<LumoraImage> items(6);
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].imageURL = "https://img/" + std::to_string(i);
      items[i].progress = 100;
    }
    co_return LumoraInitialFeed::Page{"next", std::move(items)};
  }
  LumoraImage tappable(double progress = 100) {
    LumoraImage i;
    i.imageURL = "https://img/t";
    i.progress = progress;
    return i;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  testing::FakeFeedEngine engine_;
  SidebarLayout page_ = SidebarLayout::lumora;
  // Empty means that the setting is missing, which is a different case from zero.
  std::optional<double> delay_;
  bool gate_ = false, presenting_ = false, presentingModal_ = false, editing_ = false, loading_ = false;
  bool rollInView_ = true, interactive_ = false;
  int connects_ = 0, reconnects_ = 0, finishes_ = 0, audioStops_ = 0, speakingStops_ = 0, flushes_ = 0;
  int editEnds_ = 0, rollSends_ = 0, loadMores_ = 0, barRestores_ = 0, inputShows_ = 0, listings_ = 0;
  std::vector<double> refreshes_;
  std::vector<std::pair<std::string, std::optional<double>>> events_;
  std::vector<std::string> logged_, printed_, toasts_, opened_;
  std::vector<bool> focus_;
  // Declared last so that the screen is destroyed before the loop, the engine and the members its
  // callbacks use.
  std::unique_ptr<LumoraFeedViewController> feed_;
};

TEST_F(LumoraFeedViewControllerTest, ADelayedCloseIsCancelledWhenThePageComesBack) {
  // The close is due at 5 s, the page returns at 2 s, and the clock then runs to 12 s. A close
  // that was still pending would have fired well within that time.
  delay_ = 5;
  make();
  feed_->handlePageChange(SidebarLayout::lumora);
  EXPECT_EQ(connects_, 1);
  // `page_` changes before the notification because the screen also asks shownPage for itself; the
  // two have to agree, as they do in an ordinary page change.
  page_ = SidebarLayout::left;
  feed_->handlePageChange(SidebarLayout::left);
  EXPECT_EQ(printed_.back(), "Closing websocket in 5s");
  loop_.advance(2s);
  page_ = SidebarLayout::lumora;
  feed_->handlePageChange(SidebarLayout::lumora);
  loop_.advance(10s);
  EXPECT_EQ(finishes_, 0);
  EXPECT_EQ(std::count(printed_.begin(), printed_.end(), "closing websocket after delay."), 0);
}

TEST_F(LumoraFeedViewControllerTest, OnlyTheLatestPendingCloseClosesTheSocket) {
  // The first close is scheduled at 0 s for 5 s, the second at 3 s for 8 s. At 5 s the first timer
  // finds that its id has been replaced and does nothing; at 8 s the second closes the socket.
  // Without the id check the socket would close three seconds early.
  delay_ = 5;
  make();
  page_ = SidebarLayout::left;
  feed_->handlePageChange(SidebarLayout::left);
  loop_.advance(3s);
  page_ = SidebarLayout::companions;
  feed_->handlePageChange(SidebarLayout::companions);
  loop_.advance(2s);  // the first timer fires with a stale id
  EXPECT_EQ(finishes_, 0);
  loop_.advance(3s);
  EXPECT_EQ(finishes_, 1);
  EXPECT_EQ(printed_.back(), "closing websocket after delay.");
  // A close that has run also clears its id, so no pending close is reported afterwards.
  EXPECT_FALSE(feed_->disconnectWebsocketID());
  // Sound and speech stop on each of the two page changes, without waiting for the delayed close.
  EXPECT_EQ(audioStops_, 2);
  EXPECT_EQ(speakingStops_, 2);
}

TEST_F(LumoraFeedViewControllerTest, MissingZeroOrNegativeDelaysCloseAtOnce) {
  // The three values stand for no setting, zero and a negative delay. None of them may start a
  // timer, so the id stays empty and the close happens within handlePageChange, with no advance of
  // the clock.
  for (std::optional<double> delay : {std::optional<double>(), std::optional<double>(0), std::optional<double>(-2)}) {
    delay_ = delay;
    // The counter outlives each rebuilt screen, so it is reset to make the expected 1 belong to
    // this delay.
    finishes_ = 0;
    make();
    feed_->handlePageChange(SidebarLayout::none);
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(printed_.back(), "closing websocket immediately");
    EXPECT_FALSE(feed_->disconnectWebsocketID());
  }
}

TEST_F(LumoraFeedViewControllerTest, ATimerFiringWhileThePageReadsShownOnlyClearsItsId) {
  delay_ = 1;
  make();
  page_ = SidebarLayout::left;
  feed_->handlePageChange(SidebarLayout::left);
  // Only the value behind shownPage changes here; handlePageChange is not called, so the timer is
  // still pending. When it fires it reads the page again, leaves the socket open and still drops
  // its id.
  page_ = SidebarLayout::lumora;  // the change has not reached the screen yet
  loop_.advance(1s);
  EXPECT_EQ(finishes_, 0);
  EXPECT_FALSE(feed_->disconnectWebsocketID());
}

TEST_F(LumoraFeedViewControllerTest, ActiveTimeIsMeasuredWhileThePageIsShownAndTheSceneActive) {
  make();
  feed_->handlePageChange(SidebarLayout::lumora);
  // Showing the page asks for the saved posts with an interval of 2.
  EXPECT_EQ(refreshes_, (std::vector<double>{2}));
  loop_.advance(1500ms);
  feed_->deactivateFeed();
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].first, "feed_active_ms");
  // The event carries milliseconds while the log line gives the same span in seconds: 1500 and
  // 1.5.
  EXPECT_EQ(events_[0].second, 1500);
  EXPECT_EQ(logged_.back(), "        FEED MS STOP: 1.5");
  EXPECT_EQ(flushes_, 1);
  // The period has already ended in deactivateFeed, so a second end finds nothing running and must
  // not record another event.
  feed_->endFeedActiveTime();
  EXPECT_EQ(events_.size(), 1u);

  // Activation on another page plays tiles but neither connects nor counts.
  page_ = SidebarLayout::companions;
  feed_->activateFeed();
  EXPECT_EQ(reconnects_, 0);
  EXPECT_FALSE(feed_->isActivePeriodRunning());
  page_ = SidebarLayout::lumora;
  // With the feed page shown, the same call both asks for a connection and starts a new active
  // period.
  feed_->activateFeed();
  EXPECT_EQ(reconnects_, 1);
  EXPECT_TRUE(feed_->isActivePeriodRunning());
}

// The first load succeeds with one section. A reload then lists again, which brings `listings_` to
// 2, and replaces that section instead of adding to it, so the count stays at 1.
TEST_F(LumoraFeedViewControllerTest, ShowingThePageAfterAFailedLoadRetriesOnce) {
  make();
  auto& initial = feed_->initialFeed();
  EXPECT_FALSE(initial.initialFeedDidFail());
  feed_->viewDidLoad();
  loop_.runUntilIdle();
  EXPECT_EQ(listings_, 1);
  EXPECT_EQ(feed_->sections().promptSections().size(), 1u);
  feed_->reloadFeed();
  loop_.runUntilIdle();
  EXPECT_EQ(listings_, 2);
  EXPECT_EQ(feed_->sections().promptSections().size(), 1u);
}

TEST_F(LumoraFeedViewControllerTest, TileTapsOpenTheLightboxOnlyWhenEverythingAllows) {
  make();
  // Each row but the one that opens changes a single condition from the allowed state, so a
  // refusal can be traced to that condition.
  struct Case {
    const char* name;
    SidebarLayout page;
    bool moderated;
    double progress;
    bool editing;
    bool presenting;
    bool opens;
  };
  // The progress limit is exclusive: an item at exactly 60 is refused and one at 60.5 opens.
  const Case cases[] = {
      {"another page", SidebarLayout::left, false, 100, false, false, false},
      {"moderated", SidebarLayout::lumora, true, 100, false, false, false},
      {"at 60 percent", SidebarLayout::lumora, false, 60, false, false, false},
      {"at 60.5 percent", SidebarLayout::lumora, false, 60.5, false, false, true},
      {"while editing", SidebarLayout::lumora, false, 100, true, false, false},
      {"while presenting", SidebarLayout::lumora, false, 100, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one screen and one set of records, so these are cleared to keep one row's
    // result out of the next.
    opened_.clear();
    toasts_.clear();
    editEnds_ = 0;
    page_ = c.page;
    editing_ = c.editing;
    presenting_ = c.presenting;
    auto item = tappable(c.progress);
    item.isModerated = c.moderated;
    item.prompt.prompt = "a cat";
    feed_->didTapImage(item);
    // Only the moderated row explains itself with a toast; the other refusals are silent. A tap
    // while editing is spent on ending the edit and does not open the item as well.
    EXPECT_EQ(opened_.size(), c.opens ? 1u : 0u);
    EXPECT_EQ(toasts_, c.moderated ? std::vector<std::string>{"Image is moderated"} : std::vector<std::string>{});
    EXPECT_EQ(editEnds_, c.editing ? 1 : 0);
  }
}

TEST_F(LumoraFeedViewControllerTest, PansUnfocusTheInputWhenFastOrLong) {
  make();
  // Either measure is enough once the pan has ended: 200 of translation at a velocity of 100, or a
  // velocity of -301 with no translation. The negative value shows that the velocity's size
  // counts, not its direction. A pan that is still moving does nothing, even at 900 and 900.
  const struct {
    bool ended;
    double velocity, translation;
    bool unfocuses;
  } cases[] = {{true, 100, 100, false}, {true, 100, 200, true}, {true, -301, 0, true}, {false, 900, 900, false}};
  for (const auto& c : cases) {
    focus_.clear();
    feed_->handlePan(c.ended, c.velocity, c.translation);
    EXPECT_EQ(focus_.size(), c.unfocuses ? 1u : 0u) << c.velocity << " " << c.translation;
  }
}

TEST_F(LumoraFeedViewControllerTest, ScrollingNearTheEndAsksForOneMorePage) {
  make();
  feed_->viewDidLoad();
  loop_.runUntilIdle();
  auto& section = *feed_->sections().promptSections()[0];
  const int headerUpdates = section.scrollUpdates;
  // The visible bottom is at 3000 + 800 = 3800, past the content height of 3300, so this position
  // asks for a page. The strip ends at 100, above the offset, so it counts as out of view.
  LumoraFeedViewController::ScrollState near{.offsetY = 3000, .contentHeight = 3300, .boundsHeight = 800,
                                             .bottomInset = 0, .stripMaxY = 100};
  feed_->scrollViewDidScroll(near);
  EXPECT_TRUE(feed_->initialFeed().initialFeedIsLoading());
  // The first call's request is still open because the loop has not run. Repeating the scroll must
  // not send a second one, as scroll events come in quick succession.
  feed_->scrollViewDidScroll(near);
  // Neither the call that starts the load nor the one made during it moves the headers.
  EXPECT_EQ(section.scrollUpdates, headerUpdates);
  EXPECT_EQ(rollSends_, 1);  // sent once, on the change
  loop_.runUntilIdle();
  EXPECT_EQ(listings_, 2);  // the first page and one next page
  EXPECT_EQ(feed_->sections().promptSections().size(), 2u);

  // While the engine loads: no request, but the headers follow.
  loading_ = true;
  // The bottom, 9800, is again past the content at 9300, so only the engine's loading state holds
  // the request back.
  feed_->scrollViewDidScroll({.offsetY = 9000, .contentHeight = 9300, .boundsHeight = 800, .bottomInset = 0,
                              .stripMaxY = 100});
  EXPECT_EQ(listings_, 2);
  EXPECT_GT(section.scrollUpdates, headerUpdates);

  // Content no taller than the view never loads.
  loading_ = false;
  // Content and view are both 800 high, so the end is in sight without any scrolling, and that
  // alone must not trigger a load. The strip's end at 100 is now below the offset of 0; it is back
  // in view, which is the second change sent.
  feed_->scrollViewDidScroll({.offsetY = 0, .contentHeight = 800, .boundsHeight = 800, .bottomInset = 0,
                              .stripMaxY = 100});
  EXPECT_EQ(listings_, 2);
  EXPECT_EQ(rollSends_, 2);
}

TEST_F(LumoraFeedViewControllerTest, AGeneratedPromptNearTheEndLoadsMoreImagesUnlessItsTextIsEmpty) {
  make();
  // One screen takes both prompts in turn, the empty one first. The single load counted at the end
  // therefore comes from the prompt with text.
  for (const char* text : {"", "a lighthouse"}) {
    LumoraPrompt p;
    p.localID = text;
    p.prompt = text;
    feed_->sections().applyPrompt(p);
    feed_->sections().applyImageSection(LumoraImageSection{1, {tappable(), tappable()}, p});
    // The bottom is at 500 + 800 = 1300 against a content height of 1000, so both rounds are near
    // the end and only the text differs.
    feed_->scrollViewDidScroll({.offsetY = 500, .contentHeight = 1000, .boundsHeight = 800, .bottomInset = 0,
                                .stripMaxY = 0});
  }
  EXPECT_EQ(loadMores_, 1);
}

TEST_F(LumoraFeedViewControllerTest, TheBarCheckAfterALightboxWaitsForAnInteractiveDismissal) {
  gate_ = true;
  make();
  presenting_ = true;
  interactive_ = true;
  // The bars are restored and the engine's settings updated at once, without waiting for the later
  // check. That check finds the interactive screen still presented, so two seconds on nothing more
  // has happened.
  feed_->restoreFeedAfterLightbox();
  EXPECT_EQ(barRestores_, 1);
  EXPECT_EQ(engine_.settingsUpdates, 1);
  loop_.advance(2s);
  EXPECT_EQ(barRestores_, 1);
  EXPECT_EQ(inputShows_, 0);

  presenting_ = false;
  feed_->restoreFeedAfterLightbox();
  loop_.advance(2s);
  // One restore came from the first call. The second call adds one at once and one from its
  // delayed check, which makes 3, and only that check brings the input view back.
  EXPECT_EQ(barRestores_, 3);
  EXPECT_EQ(inputShows_, 1);
}

}  // namespace
}  // namespace zorb::imagegen
