// The assembled app at rest: once what a person did has settled, on the
// chat page before any turn, after a plain reply, after one offering
// follow-up suggestions, after replies holding
// artifact cards (a drawing, a paper) and with the sidebar open, the views
// ask for no frame (their clock runs no timer in a second of rest), as the
// desktop window draws none while nothing changes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class RestingAppTest : public testing::RunningAppFixture {};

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

}  // namespace
}  // namespace zorb::root
