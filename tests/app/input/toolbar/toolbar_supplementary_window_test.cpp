// The supplementary panel's own window over the main one: showing and the
// delayed hide, its style in companion conversations, the blur and fade
// that follow the panel and the scene, the assistive escape, and touches
// through the scene's window stack.
#include "app/input/toolbar/toolbar_supplementary_window.h"

#include <gtest/gtest.h>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window_stack.h"

namespace zorb::input {
namespace {

class ToolbarSupplementaryWindowTest : public ::testing::Test {
 protected:
  void open(bool presentingAtCreation = false) {
    stack = ui::WindowStack{};
    window.reset();
    app.reset();
    toolbar->setPresentingSupplementary(presentingAtCreation);
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop});
    // The main window: a screen that counts the touches it takes.
    auto screen = std::make_shared<ui::ViewController>();
    app->setRoot(screen);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addAction([this](ui::GestureRecognizer&) { ++mainTaps; });
    screen->view()->addGestureRecognizer(tap);
    ToolbarSupplementaryWindowDependencies d;
    d.panel.toolbar = toolbar;
    d.panel.loop = &loop;
    d.isCompanionConversation = [this] { return companion; };
    d.sceneDidBecomeActive = becameActive;
    d.sceneWillResignActive = resignsActive;
    if (sceneActiveNow) d.sceneIsActive = [this] { return *sceneActiveNow; };
    d.textSize = {.stored = [this] { return storedTextSize; }, .changes = textSizeChosen};
    window = ToolbarSupplementaryWindow::createBeside(app->window(), std::move(d));
    stack.add(std::shared_ptr<ui::Window>(&app->window(), [](ui::Window*) {}));
    stack.add(window, window->windowLevel());
  }
  ToolbarSupplementaryViewController& controller() { return *window->toolbarSupplementaryViewController(); }
  bool shown() const { return !window->isHidden(); }
  void settle() {
    for (int i = 0; i < 120; ++i) app->advance(1.0 / 60);
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::shared_ptr<ToolbarViewModel> toolbar = std::make_shared<ToolbarViewModel>(nullptr, nullptr);
  std::unique_ptr<ui::TestApp> app;
  std::shared_ptr<ToolbarSupplementaryWindow> window;
  ui::WindowStack stack;
  bool companion = false;
  // The scene's state as the app knows it when the panel loads; none: the
  // panel is not told and waits for the signals.
  std::optional<bool> sceneActiveNow;
  int mainTaps = 0;
  runtime::PassthroughSubject<std::monostate> becameActive, resignsActive;
  std::optional<models::ZorbDynamicTypeSize> storedTextSize;
  runtime::PassthroughSubject<std::optional<models::ZorbDynamicTypeSize>> textSizeChosen;
};

TEST_F(ToolbarSupplementaryWindowTest, ShowsAtOnceAndHidesHalfASecondAfterACloseThatStillHolds) {
  open(/*presentingAtCreation=*/true);
  EXPECT_FALSE(shown()) << "the value at creation is not acted on";
  EXPECT_TRUE(window->accessibilityViewIsModal);
  window->setWindowLevel(3);
  EXPECT_EQ(window->windowLevel(), kToolbarSupplementaryWindowLevel);

  toolbar->setPresentingSupplementary(false);
  app->advance(0.6);
  toolbar->setPresentingSupplementary(true);
  EXPECT_TRUE(shown());
  EXPECT_TRUE(window->isUserInteractionEnabled());
  EXPECT_EQ(stack.windowAt({195, 300}), window.get()) << "the open panel catches every touch";

  toolbar->setPresentingSupplementary(false);
  EXPECT_FALSE(window->isUserInteractionEnabled());
  EXPECT_EQ(stack.windowAt({195, 300}), &app->window()) << "touches fall through while it fades";
  app->advance(0.49);
  EXPECT_TRUE(shown());
  app->advance(0.02);
  EXPECT_FALSE(shown());

  // Closed and reopened within the delay: the pending hide finds it open.
  toolbar->setPresentingSupplementary(true);
  toolbar->setPresentingSupplementary(false);
  app->advance(0.3);
  toolbar->setPresentingSupplementary(true);
  app->advance(0.5);
  EXPECT_TRUE(shown());
}

TEST_F(ToolbarSupplementaryWindowTest, ACompanionConversationDarkensTheWindowWhileOpen) {
  static const struct {
    bool companion;
    std::optional<ui::UserInterfaceStyle> whileOpen;
  } cases[] = {{true, ui::UserInterfaceStyle::dark}, {false, std::nullopt}};
  for (const auto& c : cases) {
    companion = c.companion;
    open();
    toolbar->setPresentingSupplementary(true);
    EXPECT_EQ(window->overrideUserInterfaceStyle(), c.whileOpen);
    toolbar->setPresentingSupplementary(false);
    app->advance(0.6);
    EXPECT_FALSE(shown());
    EXPECT_EQ(window->overrideUserInterfaceStyle(), std::nullopt);
  }
}

TEST_F(ToolbarSupplementaryWindowTest, TheBlurFollowsThePanelAndTheSceneOnceTheSceneHasReported) {
  open();
  auto& blur = controller().blurEffectView();
  toolbar->setPresentingSupplementary(true);
  settle();
  EXPECT_EQ(blur.fraction(), 0) << "nothing before the scene reports";

  becameActive.send({});
  settle();
  EXPECT_EQ(blur.alpha(), 1);
  EXPECT_NEAR(blur.fraction(), 0.3, 0.01);
  EXPECT_EQ(controller().view()->alpha(), 1);

  // The scene resigns with the panel open: both fade.
  resignsActive.send({});
  ASSERT_TRUE(controller().blurFadeAnimator());
  EXPECT_DOUBLE_EQ(controller().blurFadeAnimator()->records().back().parameters.duration, 0.35);
  EXPECT_DOUBLE_EQ(controller().viewFadeAnimator()->records().back().parameters.duration, 0.2);
  settle();
  EXPECT_EQ(blur.alpha(), 0);
  EXPECT_NEAR(blur.fraction(), 0, 0.01);
  EXPECT_EQ(controller().view()->alpha(), 0);

  // Back again with the panel still open; then the panel closes.
  becameActive.send({});
  settle();
  EXPECT_NEAR(blur.fraction(), 0.3, 0.01);
  EXPECT_EQ(controller().view()->alpha(), 1);
  toolbar->setPresentingSupplementary(false);
  settle();
  EXPECT_NEAR(blur.fraction(), 0, 0.01);
  EXPECT_EQ(blur.alpha(), 0);
  EXPECT_EQ(controller().view()->alpha(), 1);
}

TEST_F(ToolbarSupplementaryWindowTest, ASceneActiveBeforeThePanelLoadedBlursTheFirstOpen) {
  // The scene became active at launch, before the chat screen made the
  // panel's window; it sends no signal again until the app leaves and returns.
  sceneActiveNow = true;
  open();
  auto& blur = controller().blurEffectView();
  toolbar->setPresentingSupplementary(true);
  settle();
  EXPECT_EQ(blur.alpha(), 1);
  EXPECT_NEAR(blur.fraction(), 0.3, 0.01);
  resignsActive.send({});
  settle();
  EXPECT_EQ(blur.alpha(), 0) << "the signals still move it afterwards";
}

TEST_F(ToolbarSupplementaryWindowTest, TouchesOnThePanelCloseItAndTheEscapeAnnouncesTheChange) {
  open();
  becameActive.send({});
  toolbar->setPresentingSupplementary(true);
  app->advance(0.1);
  // A tap outside the rows closes the panel and never reaches the screen.
  stack.tap({195, 200});
  app->advance(0.01);
  EXPECT_FALSE(toolbar->isPresentingSupplementary());
  EXPECT_EQ(mainTaps, 0);
  app->advance(0.6);
  stack.tap({195, 200});
  EXPECT_EQ(mainTaps, 1) << "the hidden window lets touches through";

  toolbar->setPresentingSupplementary(true);
  EXPECT_TRUE(controller().accessibilityPerformEscape());
  EXPECT_FALSE(toolbar->isPresentingSupplementary());
  EXPECT_EQ(controller().screenChangedAnnouncements(), 1);
}

// The panel keeps to the screen's safe area: the photos header clears the
// status bar and the top bar by its padding, the actions the home
// indicator by theirs.
TEST_F(ToolbarSupplementaryWindowTest, ThePanelKeepsClearOfTheScreensSafeArea) {
  open();
  becameActive.send({});
  toolbar->setPresentingSupplementary(true);
  settle();
  window->layoutIfNeeded();
  const ui::EdgeInsets safe = window->windowSafeAreaInsets();
  ASSERT_GT(safe.top, 0);
  ui::View* header = app->find(ui::byId("recentPhotosHeader"), window.get());
  ui::View* actions = app->find(ui::byId("supplementaryActions"), window.get());
  ASSERT_TRUE(header && actions);
  EXPECT_GE(app->frameInWindow(*header).minY(), safe.top + 48 - 0.5);
  EXPECT_LE(app->frameInWindow(*actions).maxY(), window->bounds().height() - safe.bottom - 48 + 0.5);
}

TEST_F(ToolbarSupplementaryWindowTest, ThePanelsTextFollowsTheUsersTextSize) {
  using models::ZorbDynamicTypeSize;
  open();
  becameActive.send({});
  toolbar->setPresentingSupplementary(true);
  settle();
  // How wide the first action's title draws: it grows with the text size.
  auto titleWidth = [&] {
    window->layoutIfNeeded();
    ui::View* list = app->find(ui::byId("supplementaryActions"), window.get());
    if (!list) return 0.0;
    for (const char* type : {"Label", "Text"}) {
      if (ui::View* title = app->find(ui::byType(type), list)) return title->frame().width();
    }
    return 0.0;
  };
  const double system = titleWidth();
  ASSERT_GT(system, 0);

  // A choice made on the settings page reaches the open panel at once.
  textSizeChosen.send(ZorbDynamicTypeSize::xxxLarge);
  app->advance(0.1);
  const double largest = titleWidth();
  EXPECT_GT(largest, system);
  textSizeChosen.send(ZorbDynamicTypeSize::xSmall);
  app->advance(0.1);
  const double smallest = titleWidth();
  EXPECT_LT(smallest, system);

  // The stored choice wins over the last one sent; clearing both gives the
  // system's size back.
  storedTextSize = ZorbDynamicTypeSize::xxxLarge;
  textSizeChosen.send(ZorbDynamicTypeSize::xSmall);
  app->advance(0.1);
  EXPECT_DOUBLE_EQ(titleWidth(), largest);
  storedTextSize.reset();
  textSizeChosen.send(std::nullopt);
  app->advance(0.1);
  EXPECT_DOUBLE_EQ(titleWidth(), system);
}

}  // namespace
}  // namespace zorb::input
