// The explorer's rest check on the assembled app: one-shot jobs left
// pending at rest (a throttle on the main loop's clock, a pause on the
// views' clock) run before rest is judged, while a job that keeps coming
// back (a poll, a repeating timer that changes nothing) still keeps the
// app from resting, unless input from outside the loop arms it again; a
// reply on its way is waited for; a known fault met at rest leaves a
// step's other checks to run; a recorded tap, or an answer to a menu
// that is gone, that would reach a view the random taps leave out is not
// made. Its touch check counts a view under a gap of at most a fingertip,
// between two things drawn in front of it, as covered, and touches a view
// that shows in part at the centre of that part.
#include "tests/app/root/explorer/explorer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "platform/featureflags/parameter_store.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/core/color.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/main_loop_timeline.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::root::explorer {
namespace {

using namespace std::chrono_literals;

// Starts the app and visits every page of the top bar, back on Ask: the
// bar's promotion badge, which pulses by design while a page is unvisited,
// then runs no timers.
bool startWithEveryPageVisited(ExploredApp& app) {
  return app.start() && app.tap("Companions") && app.tap("Lumora") && app.tap("Ask");
}

TEST(ExplorerRestCheckTest, OneShotJobsPendingAtRestRunBeforeRestIsJudged) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  bool throttled = false;
  bool paused = false;
  app.loop().asyncAfter(1500ms, [&] { throttled = true; });
  ui::TimerHandle pause = app.timeline().schedule(1.8, [&] { paused = true; });
  const auto failure = app.checkIdle();
  EXPECT_FALSE(failure) << failure->message;
  EXPECT_TRUE(throttled) << "the main loop's job was still pending at rest";
  EXPECT_TRUE(paused) << "the views' timer was still pending at rest";
}

// A timer of the views' clock that schedules itself again each time it
// fires.
struct Repeating {
  ui::Timeline& timeline;
  double interval;
  ui::TimerHandle timer;
  void arm() { timer = timeline.schedule(interval, [this] { arm(); }); }
};

// The other pages are visited first, so that the top bar's promotion
// badge, which pulses by design while a tab is unvisited, runs no timers of
// the views' clock beside the repeating one.
TEST(ExplorerRestCheckTest, AJobThatComesBackAgainAndAgainKeepsTheAppFromResting) {
  ExploredApp app;
  ASSERT_TRUE(startWithEveryPageVisited(app));
  static const struct {
    const char* what;
    bool onTheMainLoop;
    double interval;
    const char* pending;  // what the failure names
  } cases[] = {
      {"a poll on the main loop", true, 0.7, "a job of the main loop"},
      {"a poll on the main loop on every frame", true, 0.016, "main-loop job"},
      {"a slow poll on the main loop", true, 3.0, "a job of the main loop"},
      {"a slower poll on the main loop", true, 9.0, "a job of the main loop"},
      {"a repeating timer of the views' clock", false, 1.2, "a timer of the views' clock"},
      {"a slow repeating timer of the views' clock", false, 3.0, "a timer of the views' clock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    runtime::Cancellable poll;
    Repeating repeating{app.timeline(), c.interval, {}};
    if (c.onTheMainLoop) {
      const auto interval = std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(c.interval));
      poll = app.loop().scheduleTimer(interval, true, [] {});
    } else {
      repeating.arm();
    }
    const auto failure = app.checkIdle();
    ASSERT_TRUE(failure) << "rested with " << c.what << " running";
    EXPECT_EQ(failure->invariant, "idle");
    EXPECT_NE(failure->message.find(c.pending), std::string::npos) << failure->message;
    poll.cancel();
    repeating.timer.cancel();
    EXPECT_FALSE(app.checkIdle()) << "no rest once it stopped";
  }
}

// A one-shot job that input from outside the loop arms again and again, as
// pictures arriving from the backend arm the throttle of their count's
// write-back (10 s), is no poll: the rest check runs it each time and
// rests once the input stops, as the app then does. Here the backend's
// thread sends its next picture as each write-back is done, six in all.
TEST(ExplorerRestCheckTest, AThrottleThatInputFromOutsideArmsAgainIsNoPoll) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  struct Backend {
    std::mutex mutex;
    std::condition_variable asked;
    int requests = 0;
    bool stop = false;
    int written = 0;  // loop thread only
  };
  auto backend = std::make_shared<Backend>();
  auto arrive = [&app, backend] {
    app.loop().asyncAfter(3s, [backend] {
      ++backend->written;
      std::lock_guard lock(backend->mutex);
      ++backend->requests;
      backend->asked.notify_one();
    });
  };
  std::thread pictures([&app, backend, arrive] {
    for (int i = 0; i < 6; ++i) {
      std::unique_lock lock(backend->mutex);
      backend->asked.wait(lock, [&] { return backend->requests > 0 || backend->stop; });
      if (backend->stop) return;
      --backend->requests;
      app.loop().async(arrive);
    }
  });
  arrive();
  const auto failure = app.checkIdle();
  {
    std::lock_guard lock(backend->mutex);
    backend->stop = true;
    backend->asked.notify_one();
  }
  pictures.join();
  EXPECT_FALSE(failure) << failure->message;
  EXPECT_EQ(backend->written, 7) << "rest was judged with pictures still coming";
}

// A reply on its way shows its loading dots, and once the wait is long a
// "Processing..." line that shimmers every 2.5 s on the main loop until the
// reply's first words replace it. The rest check waits for the reply, as a
// person does, rather than skipping ahead to the line's shimmer while the
// backend, on real time, has not answered yet.
TEST(ExplorerRestCheckTest, AReplyOnItsWayIsWaitedFor) {
  ExploredApp app;
  ASSERT_TRUE(app.start());
  ui::MainLoopTimeline replyClock(app.loop());
  featureflags::ParameterStore store;
  auto loading = std::make_shared<conversation::ZorbMessageLoadingView>(true, store, replyClock);
  loading->setFrame({20, 200, 300, 60});
  ui::Window* window = app.windows().windows().front();
  window->addSubview(loading);
  // The backend's first words come half a second later, from its thread,
  // before the line's 4 s wait is over.
  bool lineShown = false;
  std::thread backend([&app, &lineShown, loading] {
    std::this_thread::sleep_for(500ms);
    app.loop().async([&lineShown, loading] {
      lineShown = loading->processingLabel()->alpha() > 0;
      loading->removeFromSuperview();
    });
  });
  const auto failure = app.checkIdle();
  backend.join();
  EXPECT_FALSE(failure) << failure->message;
  EXPECT_FALSE(loading->window()) << "rest was judged before the reply came";
  EXPECT_FALSE(lineShown) << "the rest check skipped ahead through the reply's wait";
}

// A step whose rest check meets a known fault still has its other checks
// run on what it left: a prompt sent is looked for in its conversation
// after its own step, not after a later one, by which the person may have
// started a new conversation. The other pages are visited first, as above.
TEST(ExplorerRestCheckTest, AKnownFaultAtRestLeavesTheStepsOtherChecksToRun) {
  ExploredApp app;
  ASSERT_TRUE(startWithEveryPageVisited(app));
  // A timer of the views' clock on every frame that changes nothing: the
  // known fault of timers firing at rest.
  Repeating everyFrame{app.timeline(), 0.05, {}};
  everyFrame.arm();
  const auto sent = app.run(Step{.kind = StepKind::prompt, .text = "hello there"});
  EXPECT_FALSE(sent) << sent->invariant << ": " << sent->message;
  ASSERT_FALSE(app.known().empty()) << "the timer on every frame met no known fault";
  ASSERT_TRUE(app.tapLabelled("New conversation"));
  const auto later = app.run(Step{.kind = StepKind::settle});
  EXPECT_FALSE(later) << later->invariant << ": " << later->message;
  everyFrame.timer.cancel();
}

// A recorded tap whose point reaches, on the screen of a replay, a view the
// random taps leave out is not made: a shrunk run replayed a tap on the
// composer's empty send button onto the voice-mode toggle that showed
// there once the steps before it were left out, and voice mode, which
// never rests while it listens, failed the run's rest check. The same for
// an answer to a menu that no longer shows: a shrunk run answered "Copy
// Plaintext" onto a companion's card, and the companion's call listened.
TEST(ExplorerStepsTest, ATapThatWouldReachAViewLeftOutIsNotMade) {
  static const struct {
    StepKind kind;
    const char* aim;
  } cases[] = {
      {StepKind::tap, "sendButton:empty"},
      {StepKind::answer, "menu: Copy Plaintext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aim);
    ExploredApp app;
    ASSERT_TRUE(startWithEveryPageVisited(app));
    const auto toggle = app.centreOf("voiceToggle");
    ASSERT_TRUE(toggle) << "no voice-mode toggle in the empty composer";
    const auto failure = app.run(Step{.kind = c.kind, .x = toggle->x, .y = toggle->y, .text = c.aim});
    EXPECT_FALSE(failure) << failure->invariant << ": " << failure->message;
  }
}

// A button whose centre lies under a row that scrolls sideways in front of
// it (the toolbar's follow-up chips over the transcript): the row's scroll
// view takes the touch wherever its chips leave a gap. Seen through a gap
// of at most a fingertip, the button is covered by the chips beside it,
// as a finger there lands on them; through a wider one it shows and must
// get its touch.
TEST(ExplorerTouchCheckTest, AViewUnderAGapOfAtMostAFingertipIsCovered) {
  static const struct {
    const char* what;
    double gap;  // between the two chips, centred on the button's centre
    bool fails;
  } cases[] = {
      {"the 8-point gap between two follow-up chips", 8, false},
      {"a gap of a fingertip", 16, false},
      {"a gap wider than a fingertip", 40, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ManualTimeline timeline;
    auto window = ui::Window::make({390, 844}, {}, timeline);
    auto button = std::make_shared<ui::Button>(ui::Rect{100, 100, 200, 40});
    window->addSubview(button);
    auto row = std::make_shared<ui::ScrollView>(ui::Rect{0, 100, 390, 40});
    row->setContentSize({800, 40});
    for (const ui::Rect chip : {ui::Rect{0, 0, 200 - c.gap / 2, 40}, ui::Rect{200 + c.gap / 2, 0, 200, 40}}) {
      auto v = ui::View::make(chip);
      v->setBackgroundColor(ui::Color::white());
      row->addSubview(v);
    }
    window->addSubview(row);
    ui::WindowStack stack;
    stack.add(window);
    const auto failure = hittableFailure(stack);
    ASSERT_EQ(failure.has_value(), c.fails) << (failure ? failure->message : "no failure");
    if (failure) {
      EXPECT_EQ(failure->invariant, "hittable");
      EXPECT_NE(failure->message.find("the touch goes to ScrollView (its scroll view rests)"), std::string::npos)
          << failure->message;
    }
  }
}

// A button that shows only in part, past the window's edge or under a
// translucent bar drawn in front of it, is touched at the centre of the
// part that shows: its own centre lies where a person does not touch it.
// One whose holder ends before that part (so that its hit test misses
// there) fails; one that shows nowhere, or only under the bar, is not
// looked at.
TEST(ExplorerTouchCheckTest, AViewShownInPartIsTouchedAtTheCentreOfWhatShows) {
  static const struct {
    const char* what;
    ui::Rect holder;  // in the window, holding the button without clipping it
    ui::Rect button;  // in the window
    bool fails;
  } cases[] = {
      {"past the window's right edge, its holder reaching that edge", {0, 300, 390, 40}, {290, 300, 200, 40}, false},
      {"past the window's right edge, its holder ending before what shows", {0, 300, 320, 40}, {290, 300, 200, 40}, true},
      {"half under the bar, its holder reaching below it", {0, 40, 390, 100}, {100, 40, 200, 80}, false},
      {"half under the bar, its holder ending at the bar's edge", {0, 40, 390, 60}, {100, 40, 200, 80}, true},
      {"wholly under the bar, its holder ending above the button", {0, 0, 390, 10}, {100, 20, 200, 60}, false},
      {"wholly past the window's edge, its holder ending before it", {0, 300, 100, 40}, {400, 300, 200, 40}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::ManualTimeline timeline;
    auto window = ui::Window::make({390, 844}, {}, timeline);
    auto holder = ui::View::make(c.holder);
    window->addSubview(holder);
    auto button = std::make_shared<ui::Button>(c.button.offsetBy(-c.holder.minX(), -c.holder.minY()));
    holder->addSubview(button);
    // The top bar, translucent, over the top of the window.
    auto bar = ui::View::make({0, 0, 390, 100});
    bar->setBackgroundColor(ui::Color::white().withAlphaComponent(0.7));
    window->addSubview(bar);
    ui::WindowStack stack;
    stack.add(window);
    const auto failure = hittableFailure(stack);
    ASSERT_EQ(failure.has_value(), c.fails) << (failure ? failure->message : "no failure");
    if (failure) {
      EXPECT_NE(failure->message.find("Button"), std::string::npos) << failure->message;
    }
  }
}

}  // namespace
}  // namespace zorb::root::explorer
