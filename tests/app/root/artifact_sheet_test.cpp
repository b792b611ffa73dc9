// The artifact sheet a reply's card opens, as a person uses it: the card
// opens it, its close button closes it, and the card opens it again.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ArtifactSheetTest : public testing::RunningAppFixture {};

TEST_F(ArtifactSheetTest, TheCloseButtonClosesTheSheetTheCardOpened) {
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    return shown(ui::byId("onboarding.skip")) != nullptr;
  }, 60s));
  ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
  ASSERT_TRUE(send("Make a drawing please")) << hands_->dump();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first opening" : "opened again");
    // The card takes the touch on its whole face, the label in it too.
    tapOnScreen(ui::byText("image/svg+xml"));
    ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("artifact-close")) != nullptr; })) << hands_->dump();
    ASSERT_TRUE(tapOnScreen(ui::byId("artifact-close")));
    EXPECT_TRUE(waitUntil([&] {
      settle(0.1);
      return shown(ui::byId("artifact-close")) == nullptr;
    })) << "the sheet stays open";
  }
}

}  // namespace
}  // namespace zorb::root
