// The assembled app at rest: once what a person did has settled, on the
// chat page before any turn, after a plain reply, after one offering
// follow-up suggestions, after replies holding
// artifact cards (a drawing, a paper) and with the sidebar open, the views
// ask for no frame (their clock runs no timer in a second of rest), as the
// desktop window draws none while nothing changes; a draft with its
// typeaheads rests too while they are handed out again, and the toolbar's
// pause of its presses after a swipe ends without drawing it. The image page's
// moving parts (its demo wall's clips, its glow) stop once the page is off
// screen: back on the chat page, on the companions page or with the
// sidebar open, the views ask for no frame. Live voice mode listening to a
// silent room asks for none either, and its microphone wakes the main loop
// only when a buffer is full for the session, not at every 10 ms step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/input/composition_manager.h"
#include "app/root/voice_mode.h"
#include "app/voice/session/voice_manager.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/damage_tracker.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// The badge's ring: a pulse of 1.5 s, drawn 20 frames a second.
constexpr double kRingFrameSeconds = 1.0 / 20;
constexpr int kRingFramesPerPulse = 30;

class RestingAppTest : public testing::RunningAppFixture {
 protected:
  // The frames of the badge's ring that the desktop window shows from the
  // frames it kept of the ring's poses, without a sketch: of the third of
  // three pulses drawn frame by frame, after a second's rest.
  int ringFramesShownAgain() {
    auto fonts = ui::FreeTypeTextMeasurer::create();
    EXPECT_TRUE(fonts.ok());
    if (!fonts.ok()) return 0;
    settle(1);
    const auto shown = app_->windows().visibleWindows();
    const std::vector<const ui::View*> windows(shown.begin(), shown.end());
    ui::RenderOptions options{.scale = 2, .fonts = fonts.value().get()};
    options.traits = windows.front()->traitCollection();
    const ui::Size size = windows.front()->bounds().size;
    const ui::PixelRect pixels{0, 0, static_cast<int>(size.width * 2), static_cast<int>(size.height * 2)};
    ui::CairoContext frame(static_cast<int>(size.width), static_cast<int>(size.height), 2, options.fonts,
                           *options.traits, true);
    ui::DamageTracker tracker;
    ui::drawDamaged(windows, frame, options, tracker, tracker.update(windows, options, pixels).rects, true);
    int again = 0;
    for (int step = 0; step < 3 * kRingFramesPerPulse; ++step) {
      settle(kRingFrameSeconds);
      const ui::DamageTracker::Damage damage = tracker.update(windows, options, pixels);
      ui::drawDamaged(windows, frame, options, tracker, damage.rects, damage.full);
      if (step >= 2 * kRingFramesPerPulse && !damage.isEmpty() && damage.viewsSketched == 0) ++again;
    }
    return again;
  }
};

TEST_F(RestingAppTest, OnceSettledTheChatPageAndItsRepliesAskForNoFrames) {
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("onboarding.skip")) != nullptr;
  }, 60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("textField")) != nullptr;
  }, 60s));
  struct Step {
    const char* what;
    std::function<bool()> go;
  };
  const std::vector<Step> steps = {
      {"the chat page", [] { return true; }},
      {"a plain reply", [&] { return send("Hello there"); }},
      {"a reply with follow-ups",
       [&] { return send("suggest follow ups") && waitUntil([&] { return hands_->findVisible(ui::byId("followUp:Tell me more")); }); }},
      {"a drawing's card",
       [&] { return send("Make a drawing please") && waitUntil([&] { return hands_->findVisible(ui::byText("image/svg+xml")); }); }},
      {"a paper's card",
       [&] { return send("Show me the paper please") && waitUntil([&] { return hands_->findVisible(ui::byText("text/latex")); }); }},
  };
  std::uint64_t timers = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.go()) << hands_->dump();
    EXPECT_TRUE(restsForASecond(15s, &timers)) << "still asking for frames: " << timers << " timers a second";
  }
}

TEST_F(RestingAppTest, SignedInWithTheSidebarOpenTheAppAsksForNoFrames) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ASSERT_TRUE(tapOnScreen(ui::byAccessibilityLabel("Open sidebar"))) << hands_->dump();
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("sidebar-settings")) != nullptr; })) << hands_->dump();
  std::uint64_t timers = 0;
  EXPECT_TRUE(restsForASecond(15s, &timers)) << "still asking for frames: " << timers << " timers a second";
}

TEST_F(RestingAppTest, InLiveVoiceModeListeningToSilenceTheAppAsksForNoFramesAndTheLoopRests) {
  ASSERT_TRUE(signInWithGoogle());
  // The Lumora tab's badge pulses until its page has been shown once.
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(tapWhenShown(ui::byText("Ask")));
  ASSERT_TRUE(tapOnScreen(ui::byId("preset:Talk to Nolu"))) << hands_->dump();
  voice::VoiceManager* voice = app_->voiceMode() ? &app_->voiceMode()->voice() : nullptr;
  ASSERT_NE(voice, nullptr);
  ASSERT_TRUE(waitUntil([&] { return voice->status().isConnected().value(); }, 30s)) << "no voice session began";
  std::uint64_t timers = 0;
  EXPECT_TRUE(restsForASecond(15s, &timers)) << "still asking for frames: " << timers << " timers a second";
  int turns = 0;
  loop_.setTurnObserver([&turns] { ++turns; });
  loop_.runFor(1s);
  loop_.setTurnObserver(nullptr);
  // A step per 10 ms would be a hundred; the microphone's buffers for the
  // session, their levels and the loudspeaker's meter come a few times a
  // second.
  EXPECT_LT(turns, 40) << "the main loop woke " << turns << " times in a second";
  EXPECT_TRUE(voice->isActiveSession());
}

// The toolbar's pauses draw it again only where they change what it shows:
// a swipe down the composer with no keyboard up pauses the bars' presses
// for a second, which no control there reads, so neither the swipe nor the
// end of its pause evaluates the toolbar; the main loop's jobs due after it
// run out, their clock skipped ahead to each as rest brings them.
TEST_F(RestingAppTest, TheSwipesPauseOfTheToolbarsPressesEndsWithoutDrawingIt) {
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("onboarding.skip")) != nullptr;
  }, 60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
  ASSERT_TRUE(send("Hello there"));
  ASSERT_TRUE(restsForASecond(15s));
  ui::View* field = hands_->find(ui::byId("textField"));
  ASSERT_NE(field, nullptr);
  ui::HostingView* host = nullptr;
  for (ui::View* v = hands_->find(ui::byId("toolbarView")); v && !host; v = v->superview()) {
    host = dynamic_cast<ui::HostingView*>(v);
  }
  ASSERT_NE(host, nullptr) << "no host holds the toolbar";
  if (app_->window().firstResponder() == field) {
    hands_->drag(*field, {0, 80});
    ASSERT_TRUE(restsForASecond(15s));
  }
  const int before = host->bodyEvaluations();
  hands_->drag(*field, {0, 80});
  int due = 0;
  for (; due < 30; ++due) {
    const auto next = loop_.nextDueTime();
    if (!next || *next - loopClock_.now() > 2s) break;
    loopClock_.skip(*next - loopClock_.now());
    auto stop = loop_.scheduleTimer(1ms, false, [this] { loop_.stop(); });
    loop_.run();
    settle(0.1);
  }
  EXPECT_LT(due, 30) << "a job of the main loop keeps coming due";
  EXPECT_EQ(host->bodyEvaluations() - before, 0) << "the swipe's pause drew the toolbar again";
}

// The companions page is visited first, so that no promotion badge is left
// pulsing in the top bar (it does by design while a tab is unvisited).
TEST_F(RestingAppTest, AfterTheImagePageTheOtherPagesAskForNoFrames) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  settle(1);
  ASSERT_TRUE(tapWhenShown(ui::byText("Lumora")));
  tapWhenShown(ui::byText("Continue"), 3s);  // the tab's introduction
  ASSERT_TRUE(waitUntil([&] { return hands_->findAll(ui::byId("demoClip")).size() == 9; })) << "no demo wall";
  // The wall's top row plays and the glow turns while the page shows.
  settle(3);
  struct Step {
    const char* what;
    std::function<bool()> go;
  };
  const std::vector<Step> steps = {
      {"the chat page", [&] { return tapWhenShown(ui::byText("Ask")); }},
      {"the companions page", [&] { return tapWhenShown(ui::byText("Companions")); }},
      {"the open sidebar",
       [&] {
         return tapWhenShown(ui::byText("Ask")) && tapOnScreen(ui::byAccessibilityLabel("Open sidebar")) &&
                waitUntil([&] { return shown(ui::byId("sidebar-settings")) != nullptr; });
       }},
  };
  std::uint64_t timers = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_TRUE(step.go()) << hands_->dump();
    EXPECT_TRUE(restsForASecond(15s, &timers)) << "still asking for frames: " << timers << " timers a second";
  }
}

// A draft in the composer with its typeaheads showing: each time the text
// settles the composer is handed its typeaheads again, the same ones while
// the text stays. The bars around the field are not evaluated again for
// them and the field measures and posts nothing: handing them out on every
// frame runs no more timers than the same frames without it (the top bar's
// promotion badge pulses in both, by design).
TEST_F(RestingAppTest, TheComposersDraftRestsWhileItsTypeaheadsAreHandedOutAgain) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("quick brown fox"));
  input::CompositionManager& composer = *app_->composer();
  ASSERT_TRUE(waitUntil([&] {
    const auto& shown = composer.typeaheads().value();
    return shown && !shown->typeaheads.empty();
  })) << "no typeaheads came";
  restsForASecond(3s);
  // The timers of 60 frames, with `eachFrame` run before each.
  auto timersOver = [&](const std::function<void()>& eachFrame) {
    const std::uint64_t before = clock_.timersRun();
    for (int frame = 0; frame < 60; ++frame) {
      eachFrame();
      settle(1.0 / 60);
    }
    return clock_.timersRun() - before;
  };
  const std::uint64_t resting = timersOver([] {});
  const std::uint64_t handedOut = timersOver([&] { composer.setTypeaheads(composer.typeaheads().value()); });
  EXPECT_EQ(handedOut, resting) << "the same typeaheads again asked for frames";
}

// Signed in, on the chat page, the Lumora tab's badge pulses: each frame of
// its ring, as the desktop window sketches it, sketches the ring alone (and
// each shown window with its system overlays), not the forty-odd views of
// the top bar it lies in (wrappers and controllers' views that draw
// nothing themselves), and damages only where the ring reaches.
TEST_F(RestingAppTest, SignedInEachFrameOfTheBadgesRingSketchesTheRingAlone) {
  ASSERT_TRUE(signInWithGoogle());
  settle(1);
  ui::View* ring = hands_->find(ui::byType("PulseRingView"));
  ASSERT_NE(ring, nullptr) << hands_->dump();
  const auto shown = app_->windows().visibleWindows();
  const std::vector<const ui::View*> windows(shown.begin(), shown.end());
  ui::RenderOptions options{.scale = 2};
  options.traits = windows.front()->traitCollection();
  const ui::Size size = windows.front()->bounds().size;
  const ui::PixelRect pixels{0, 0, static_cast<int>(size.width * 2), static_cast<int>(size.height * 2)};
  ui::DamageTracker tracker;
  ASSERT_GT(tracker.update(windows, options, pixels).viewsSketched, 100u);
  // The first frame brought up to date from a whole one finds what the top
  // bar's material reads in another form (the still subtrees as one value
  // each), and draws the bar again once.
  settle(kRingFrameSeconds);
  tracker.update(windows, options, pixels);
  const ui::Rect reach = hands_->frameInWindow(*ring).insetBy(-ring->bounds().width(), -ring->bounds().height());
  for (int frame = 0; frame < 5; ++frame) {
    SCOPED_TRACE(frame);
    settle(kRingFrameSeconds);
    const ui::DamageTracker::Damage damage = tracker.update(windows, options, pixels);
    ASSERT_EQ(damage.rects.size(), 1u);
    EXPECT_FALSE(damage.full);
    EXPECT_EQ(damage.viewsSketched, 2 * windows.size() + 1) << "views around the ring were sketched";
    const ui::PixelRect around =
        ui::PixelRect::around({reach.minX() * 2, reach.minY() * 2, reach.width() * 2, reach.height() * 2});
    EXPECT_EQ(around.unionWith(damage.rects[0]), around) << "the damage reaches past the ring";
  }
}

// Signed in, on the chat page and on a companion's chat, the badge's ring
// pulses through the same poses again and again: once it has pulsed
// twice, drawn frame by frame as the desktop window draws them, its frames
// are shown from the frames kept of its poses, without a sketch. The first
// frame brought up to date from a whole one draws the top bar again, a
// damage far larger than the ring's; the pixels kept under the ring are
// still those of its reach alone, small enough to keep frames of.
TEST_F(RestingAppTest, SignedInTheBadgesRingIsShownFromTheFramesKeptOfItsPoses) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_NE(hands_->find(ui::byType("PulseRingView")), nullptr) << hands_->dump();
  EXPECT_GE(ringFramesShownAgain(), kRingFramesPerPulse - 4) << "on the chat page";
  ASSERT_TRUE(tapWhenShown(ui::byText("Companions")));
  auto chatButton = [&] {
    ui::View* tile = hands_->find(ui::byId("companion-mirel"));
    ui::View* button = tile ? hands_->find(ui::byId("chat"), tile) : nullptr;
    if (!button || !hands_->isHittable(*button)) return false;
    hands_->tap(*button);
    return true;
  };
  ASSERT_TRUE(waitUntil(chatButton, 30s));
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    ui::View* placeholder = hands_->find(ui::byText("Chat with Mirel"));
    return placeholder && hands_->isVisible(*placeholder);
  }));
  EXPECT_GE(ringFramesShownAgain(), kRingFramesPerPulse - 4) << "on Mirel's chat";
}

}  // namespace
}  // namespace zorb::root
