// The chat page's wrapper over a real chat view model: which of the chat
// screen and the voice canvas lies on top (the screen made once however
// they swap), the resume signals after activation on the virtual clock,
// and the fitting mode's Cancel and Done.
#include "app/conversation/container/chat_view.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

// Shows a whole ChatView with a marked chat screen and a marked canvas in place of the real ones,
// so that tests can find both by identifier. The app is dropped before the base fixture, whose
// loop and view model the view uses.
class ChatViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void TearDown() override {
    app.reset();
    ChatViewModelFixture::TearDown();
  }
  // Makes a fresh app each time, so a test can call it once per table row. Gates and state that
  // the first picture depends on are set beforehand; the short advance lets the view tree come up.
  void show() {
    app = std::make_unique<ui::TestApp>();
    ChatViewParts parts{.loop = loop_, .mainViewModel = main, .chatViewModel = vm_};
    parts.makeChatScreen = [this] {
      // Counts how often the screen is asked for, which tells a layer swap from a rebuild.
      ++screensMade;
      auto c = std::make_shared<ui::ViewController>();
      c->view()->setAccessibilityIdentifier("screen");
      return c;
    };
    parts.voiceCanvas = [] { return ColorNode(ui::Color::black()).accessibilityIdentifier("canvas"); };
    app->setRoot(ChatView(std::move(parts)));
    app->advance(0.01);
  }
  // True when the canvas is drawn over the chat screen.
  bool canvasOnTop() {
    const ui::View* canvas = app->find(ui::byId("canvas"));
    const ui::View* screen = app->find(ui::byId("screen"));
    EXPECT_TRUE(canvas && screen);
    // EXPECT does not leave the function, so this return keeps the walk from giving an answer
    // about a view that was not found.
    if (!canvas || !screen) return false;
    // Later in a depth-first walk of the tree means drawn above.
    bool seenScreen = false, canvasAfter = false;
    for (const ui::View* v : app->findAll([](const ui::View&) { return true; })) {
      if (v == screen) seenScreen = true;
      // Takes the value of seenScreen at the moment the canvas is met: screen then canvas gives
      // true, canvas then screen gives false, even though the screen turns up later.
      if (v == canvas) canvasAfter = seenScreen;
    }
    return canvasAfter;
  }
  void tap(const char* id) {
    const ui::View* v = app->find(ui::byId(id));
    ASSERT_NE(v, nullptr) << id;
    app->tap(*v);
    app->advance(0.01);
  }

  std::shared_ptr<MainScreenState> main = std::make_shared<MainScreenState>();
  std::unique_ptr<ui::TestApp> app;
  int screensMade = 0;
};

TEST_F(ChatViewTest, TheCanvasLiesBelowOnlyWithTheCameraImprovementsAndNoCompanion) {
  // The canvas is on top unless the improvements are on and no companion is presented, so one row
  // out of four is false.
  static const struct {
    bool improvements, presented, onTop;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChatViewRules::canvasOnTop(c.improvements, c.presented), c.onTop);
  }
  chatHost_.gates[kCameraUIImprovementsGate] = true;
  show();
  EXPECT_FALSE(canvasOnTop());
  main->isCharacterPresented.send(true);
  app->advance(0.01);
  EXPECT_TRUE(canvasOnTop()) << "presenting a companion brings the canvas on top";
  main->isCharacterPresented.send(false);
  app->advance(0.01);
  EXPECT_FALSE(canvasOnTop());
  EXPECT_EQ(screensMade, 1) << "the chat screen keeps its controller while the layers swap";
}

TEST(ChatViewRulesTest, TheFirstActivationIsIgnoredAndLaterOnesResumeAtMostOnceASecond) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  // The loop runs on the virtual clock, so the waits below take no real time and the recorded
  // moments do not depend on the machine.
  runtime::PassthroughSubject<std::monostate> activations;
  std::vector<double> resumes;
  auto sub = ChatViewRules::resumeSignals(activations, loop).sink([&](std::monostate) {
    resumes.push_back(std::chrono::duration<double>(clock.now().time_since_epoch()).count());
  });
  const double start = std::chrono::duration<double>(clock.now().time_since_epoch()).count();
  activations.send({});
  // Two seconds without a resume show that the first activation is dropped and not just delayed.
  loop.advance(2s);
  EXPECT_TRUE(resumes.empty());
  // A burst: the first goes at once, the last of the rest at the second's end.
  activations.send({});
  loop.advance(100ms);
  activations.send({});
  loop.advance(100ms);
  activations.send({});
  loop.advance(3s);
  // Measured from the start, the activations come at 2.0, 2.1 and 2.2 seconds and the resumes at 2
  // and 3. The one at 2.1 is replaced by the one at 2.2, which waits until the second is over.
  ASSERT_EQ(resumes.size(), 2u);
  EXPECT_NEAR(resumes[0] - start, 2, 0.01);
  EXPECT_NEAR(resumes[1] - start, 3, 0.01);
}

TEST_F(ChatViewTest, DoneEndsFittingAndFullScreenModesCancelWaitsForTheAppearanceFirst) {
  // Cancel appears with and without an appearance controller: with one it has to wait for the
  // restore, without one it ends the modes at once, as Done does.
  static const struct {
    bool appearanceController;
    bool fullscreen;
    const char* button;
  } cases[] = {{false, true, "fittingDone"}, {false, false, "fittingDone"}, {true, true, "fittingCancel"},
               {false, true, "fittingCancel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    std::function<void()> restored;
    // The state is shared by all rows, so the handler and the three flags are set anew each time.
    main->stopAppearanceFitting = nullptr;
    if (c.appearanceController) {
      // Holds on to the completion instead of calling it, which keeps the restore unfinished until
      // the test calls restored().
      main->stopAppearanceFitting = [&restored](std::function<void()> done) { restored = std::move(done); };
    }
    main->isFullscreenModeEnabled.send(c.fullscreen);
    main->disableHorizontalPaging.send(true);
    // Fitting is off when the view is first shown, so the buttons have to appear through the later
    // change.
    main->isFittingModeEnabled.send(false);
    show();
    EXPECT_EQ(app->find(ui::byId("fittingDone")), nullptr);
    main->isFittingModeEnabled.send(true);
    app->advance(0.5);
    ASSERT_NE(app->find(ui::byId("fittingCancel")), nullptr);
    tap(c.button);
    if (c.appearanceController) {
      EXPECT_TRUE(main->isFittingModeEnabled.value()) << "waits for the appearance to be restored";
      ASSERT_TRUE(restored);
      restored();
    }
    app->advance(0.01);
    EXPECT_FALSE(main->isFittingModeEnabled.value());
    EXPECT_FALSE(main->isFullscreenModeEnabled.value());
    // Paging comes back only with the full-screen mode it ended.
    EXPECT_EQ(main->disableHorizontalPaging.value(), !c.fullscreen);
    app->advance(0.5);
    EXPECT_EQ(app->find(ui::byId("fittingDone")), nullptr);
  }
}

// The same rules tried on the two functions directly, without a view, so a failure here points to
// them and not to the buttons.
TEST(ChatViewFitting, DoneLeavesTheFittingAndFullScreenModesAndCancelFirstRestoresTheAppearance) {
  MainScreenState main;
  main.isFittingModeEnabled.send(true);
  main.isFullscreenModeEnabled.send(true);
  main.disableHorizontalPaging.send(true);
  finishAppearanceFitting(main);
  EXPECT_FALSE(main.isFittingModeEnabled.value());
  EXPECT_FALSE(main.isFullscreenModeEnabled.value());
  EXPECT_FALSE(main.disableHorizontalPaging.value()) << "paging comes back with the full-screen mode";

  auto fitting = std::make_shared<MainScreenState>();
  fitting->isFittingModeEnabled.send(true);
  fitting->disableHorizontalPaging.send(true);
  std::function<void()> stopped;
  fitting->stopAppearanceFitting = [&](std::function<void()> done) { stopped = std::move(done); };
  // Takes the state as a shared pointer, unlike finishAppearanceFitting, because its work is
  // completed only when stopped() is called.
  cancelAppearanceFitting(fitting);
  EXPECT_TRUE(fitting->isFittingModeEnabled.value()) << "waits for the appearance to be restored";
  ASSERT_TRUE(stopped);
  stopped();
  EXPECT_FALSE(fitting->isFittingModeEnabled.value());
  EXPECT_TRUE(fitting->disableHorizontalPaging.value()) << "not in full-screen mode: paging left as it was";
}

}  // namespace
}  // namespace zorb::conversation
