// The transcript wrappers: a disabled controller wrapper hides its view and
// shows it again when enabled, one controller per identity; the content
// wrapper fades out fast and back in slowly with the page animation flag.
#include "app/conversation/screen/transcript_wrappers.h"

#include <gtest/gtest.h>

#include "platform/runtime/current_value_subject.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::screen {
namespace {

using namespace ui::nodes;

// Mounts each transcript wrapper in a test app and checks when its content can be seen. The
// controller wrapper is switched by a plain flag followed by a rebuild, the content wrapper by a
// subject it is handed. Time moves only through advance(), so each change needs one before its
// effect is checked.
TEST(TranscriptWrappers, ADisabledControllerWrapperHidesTheTranscript) {
  ui::TestApp app;
  int made = 0;
  std::shared_ptr<ui::ViewController> controller;
  auto enabled = std::make_shared<bool>(false);
  ui::State<int> tick;
  app.setRoot(Component([&](ui::BuildContext& ctx) {
    // Nothing observes the plain enabled flag, so the component reads this state to be rebuilt
    // when tick changes. The flag must be set before the tick.
    tick = ctx.state<int>(0);
    return ConversationViewControllerWrapper(
        [&] {
          ++made;
          controller = std::make_shared<ui::ViewController>();
          return controller;
        },
        *enabled);
  }));
  app.advance(0.1);
  ASSERT_TRUE(controller);
  EXPECT_TRUE(controller->view()->isHidden());
  *enabled = true;
  tick.set(1);
  app.advance(0.1);
  EXPECT_FALSE(controller->view()->isHidden());
  // The rebuild passed a new factory lambda, yet the first controller was kept.
  EXPECT_EQ(made, 1);
}

TEST(TranscriptWrappers, ContentFadesWithThePageAnimationFlag) {
  ui::TestApp app;
  runtime::CurrentValueSubject<bool> allow{true};
  runtime::CurrentValueSubject<double> curl{0};
  int ageChecks = 0;
  app.setRoot(ConversationViewWrapper(Text("transcript").accessibilityIdentifier("content"),
                                      {.pageCurlPercent = curl,
                                       .allowPageAnimation = allow,
                                       .ageVerification = [&](ui::Node n) {
                                         ++ageChecks;
                                         return n;
                                       }}));
  app.advance(0.1);
  ui::View* wrapper = app.find(ui::byId("conversationViewWrapper"));
  ASSERT_TRUE(wrapper);
  EXPECT_TRUE(app.isVisible(*app.find(ui::byId("content"))));
  // At least once rather than exactly once, as a rebuild may run the hook again.
  EXPECT_GE(ageChecks, 1);
  allow.send(false);
  // 0.2 s is four times the fade-out's 0.05 s; the slower return gets 2 s.
  app.advance(0.2);
  EXPECT_FALSE(app.isVisible(*app.find(ui::byId("content")))) << "gone within the 0.05 s spring";
  allow.send(true);
  app.advance(2);
  EXPECT_TRUE(app.isVisible(*app.find(ui::byId("content"))));
}

}  // namespace
}  // namespace zorb::conversation::screen
