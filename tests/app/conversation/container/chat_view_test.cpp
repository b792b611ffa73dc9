// The chat page's wrapper on the virtual clock: which of the chat screen
// and the voice canvas lies on top, the resume signals after activation,
// and the fitting mode's Cancel and Done.
#include "app/conversation/container/chat_view.h"

#include <gtest/gtest.h>

#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

using namespace ui::nodes;
using namespace std::chrono_literals;

class ChatViewTest : public ::testing::Test {
 protected:
  void show() {
    app = std::make_unique<ui::TestApp>(ui::TestAppOptions{.loop = &loop});
    ChatViewDependencies d{.loop = loop};
    d.makeChatViewController = [] {
      auto c = std::make_shared<ui::ViewController>();
      c->view()->accessibilityIdentifier = "screen";
      return c;
    };
    d.makeVoiceCanvas = [] { return ColorNode(ui::Color::black()).accessibilityIdentifier("canvas"); };
    d.main = {.isCharacterPresented = &characterPresented,
              .isFittingModeEnabled = &fitting,
              .isFullscreenModeEnabled = &fullscreen,
              .disableHorizontalPaging = &disablePaging};
    if (withAppearanceController) {
      d.main.revertStagedAppearance = [this]() -> std::optional<runtime::Task<void>> {
        return [](ChatViewTest* self) -> runtime::Task<void> {
          (void)co_await runtime::sleep(300ms);
          ++self->reverted;
        }(this);
      };
    } else {
      d.main.revertStagedAppearance = [] { return std::optional<runtime::Task<void>>(); };
    }
    d.gate = [this](const std::string& g) { return g == "ios_camera_ui_improvements_enabled" && improvements; };
    app->setRoot(ChatView(std::move(d)));
    app->advance(0.01);
  }
  // True when the canvas is drawn over the chat screen.
  bool canvasOnTop() {
    const ui::View* canvas = app->find(ui::byId("canvas"));
    const ui::View* screen = app->find(ui::byId("screen"));
    EXPECT_TRUE(canvas && screen);
    if (!canvas || !screen) return false;
    // Later in a depth-first walk of the tree means drawn above.
    bool seenScreen = false, canvasAfter = false;
    for (const ui::View* v : app->findAll([](const ui::View&) { return true; })) {
      if (v == screen) seenScreen = true;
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

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  std::unique_ptr<ui::TestApp> app;
  runtime::CurrentValueSubject<bool> characterPresented{false}, fitting{false}, fullscreen{false}, disablePaging{true};
  bool improvements = false;
  bool withAppearanceController = false;
  int reverted = 0;
};

TEST_F(ChatViewTest, TheCanvasLiesBelowOnlyWithTheCameraImprovementsAndNoCompanion) {
  static const struct {
    bool improvements, presented, onTop;
  } cases[] = {{false, false, true}, {false, true, true}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(ChatViewRules::canvasOnTop(c.improvements, c.presented), c.onTop);
  }
  improvements = true;
  show();
  EXPECT_FALSE(canvasOnTop());
  characterPresented.send(true);
  app->advance(0.01);
  EXPECT_TRUE(canvasOnTop()) << "presenting a companion brings the canvas on top";
}

TEST_F(ChatViewTest, TheFirstActivationIsIgnoredAndLaterOnesResumeAtMostOnceASecond) {
  runtime::PassthroughSubject<std::monostate> activations;
  std::vector<double> resumes;
  auto sub = ChatViewRules::resumeSignals(activations, loop).sink([&](std::monostate) {
    resumes.push_back(std::chrono::duration<double>(clock.now().time_since_epoch()).count());
  });
  const double start = std::chrono::duration<double>(clock.now().time_since_epoch()).count();
  activations.send({});
  loop.advance(2s);
  EXPECT_TRUE(resumes.empty());
  // A burst: the first goes at once, the last of the rest at the second's end.
  activations.send({});
  loop.advance(100ms);
  activations.send({});
  loop.advance(100ms);
  activations.send({});
  loop.advance(3s);
  ASSERT_EQ(resumes.size(), 2u);
  EXPECT_NEAR(resumes[0] - start, 2, 0.01);
  EXPECT_NEAR(resumes[1] - start, 3, 0.01);
}

TEST_F(ChatViewTest, DoneEndsFittingAndFullScreenModesCancelWaitsForTheRevertFirst) {
  static const struct {
    bool appearanceController;
    bool fullscreen;
    const char* button;
  } cases[] = {{false, true, "fittingDone"}, {false, false, "fittingDone"}, {true, true, "fittingCancel"},
               {false, true, "fittingCancel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    withAppearanceController = c.appearanceController;
    reverted = 0;
    fullscreen.send(c.fullscreen);
    disablePaging.send(true);
    fitting.send(false);
    show();
    EXPECT_EQ(app->find(ui::byId("fittingDone")), nullptr);
    fitting.send(true);
    app->advance(0.5);
    ASSERT_NE(app->find(ui::byId("fittingCancel")), nullptr);
    tap(c.button);
    if (c.appearanceController) {
      EXPECT_TRUE(fitting.value()) << "waits for the revert";
      app->advance(0.4);
      EXPECT_EQ(reverted, 1);
    }
    app->advance(0.01);
    EXPECT_FALSE(fitting.value());
    EXPECT_FALSE(fullscreen.value());
    // Paging comes back only with the full-screen mode it ended.
    EXPECT_EQ(disablePaging.value(), !c.fullscreen);
    app->advance(0.5);
    EXPECT_EQ(app->find(ui::byId("fittingDone")), nullptr);
  }
}

}  // namespace
}  // namespace zorb::conversation
