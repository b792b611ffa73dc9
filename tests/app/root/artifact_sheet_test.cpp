// The artifact sheet a reply's card opens, as a person uses it: the card
// opens it, its close button closes it, and the card opens it again; a card
// tapped while the keyboard is up opens the sheet with the keyboard put
// away and the sheet's title inside it.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class ArtifactSheetTest : public testing::RunningAppFixture {
 protected:
  // Skips the sign-in and asks for a drawing, until its reply with the
  // drawing's card is in.
  void chatWithADrawing() {
    ASSERT_TRUE(waitUntil([&] {
      answerPrompts();
      return shown(ui::byId("onboarding.skip")) != nullptr;
    }, 60s));
    ASSERT_TRUE(tapWhenShown(ui::byId("onboarding.skip")));
    ASSERT_TRUE(send("Make a drawing please")) << hands_->dump();
  }
};

TEST_F(ArtifactSheetTest, TheCloseButtonClosesTheSheetTheCardOpened) {
  ASSERT_NO_FATAL_FAILURE(chatWithADrawing());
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

TEST_F(ArtifactSheetTest, ACardTappedWhileTypingOpensItsSheetWithTheKeyboardAway) {
  ASSERT_NO_FATAL_FAILURE(chatWithADrawing());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  // A draft the development backend offers no typeaheads for: their rows
  // would lie over the card.
  ASSERT_TRUE(hands_->type("hello [suggest:empty]"));
  tapOnScreen(ui::byText("image/svg+xml"));
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("artifact-close")) != nullptr; })) << hands_->dump();
  settle(1);
  ui::View* title = nullptr;
  for (ui::Window* w : app_->windows().windows()) {
    for (ui::View* v : ui::WindowDriver(*w).findAll(ui::byText("Sun"))) {
      if (v->className() == "Label" && ui::WindowDriver(*w).isVisible(*v)) title = v;
    }
  }
  ASSERT_NE(title, nullptr) << hands_->dump();
  ui::WindowDriver hands(*title->window());
  const ui::Rect titleFrame = hands.frameInWindow(*title);
  ui::ViewController* sheet = title->window()->rootViewController();
  while (sheet && sheet->presentedViewController()) sheet = sheet->presentedViewController();
  ASSERT_NE(sheet, nullptr);
  EXPECT_GE(titleFrame.minY(), hands.frameInWindow(*sheet->view()).minY()) << "the title is cut off at the sheet's top";
  for (ui::Window* w : app_->windows().windows()) EXPECT_FALSE(w->isKeyboardVisible()) << "the keyboard stays up under the sheet";
}

}  // namespace
}  // namespace zorb::root
