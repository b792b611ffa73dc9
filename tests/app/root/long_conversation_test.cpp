// A long conversation of a signed-in person's history, used as a person
// uses it in the assembled app: the sidebar's row shows it in the
// transcript at its end, with the last reply's actions clear of the
// composer; flicked back to its first turn, the jump-to-bottom button takes
// the transcript to its end again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/chat/conversations_manager.h"
#include "tests/app/root/running_app_fixture.h"
#include "tools/devbackend/long_conversation.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

constexpr int kTurns = 12;

class LongConversationTest : public testing::RunningAppFixture {
 protected:
  devbackend::DevBackend::Options backendOptions() const override {
    return {.tokenInterval = 0ms, .longConversationTurns = kTurns};
  }
};

TEST_F(LongConversationTest, OpenedFromTheSidebarItShowsItsEndPagesBackAndJumpsDown) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar")));
  ASSERT_TRUE(tapWhenShown(ui::byText(devbackend::kLongConversationTitle))) << hands_->dump();

  // The last turn shows, and its reply's Regenerate button lies above the
  // composer, whose input bar (in a window over the chat's) covers the
  // transcript's end.
  const std::string lastPrompt = devbackend::LongConversationSeeder::prompt(kTurns - 1);
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; }))
      << "the transcript does not show the opened conversation\n" << hands_->dump();
  std::string frames;
  auto clearOfComposer = [&] {
    ui::View* regenerate = hands_->findVisible(ui::byAccessibilityLabel("Regenerate"));
    ui::View* composer = shown(ui::byId("textField"));
    if (!regenerate || !composer) return false;
    const ui::Rect button = hands_->frameInWindow(*regenerate);
    const ui::Rect field = ui::WindowDriver(*composer->window()).frameInWindow(*composer);
    frames = "Regenerate ends at " + std::to_string(button.maxY()) + ", the composer starts at " +
             std::to_string(field.minY());
    return button.maxY() <= field.minY();
  };
  EXPECT_TRUE(waitUntil(clearOfComposer, 5s)) << "the last reply's actions lie under the composer: " << frames;
  EXPECT_EQ(app_->conversations()->list().selectedConversation().messages.size(), 2u * kTurns);

  // Flicked down until the first turn shows, then the button at the end.
  const std::string firstPrompt = devbackend::LongConversationSeeder::prompt(0);
  auto firstShown = [&] { return hands_->findVisible(ui::byText(firstPrompt)) != nullptr; };
  for (int flick = 0; flick < 50 && !firstShown(); ++flick) {
    hands_->drag(ui::Point{195, 250}, ui::Point{0, 844}, 0.2);
    waitUntil(firstShown, 100ms);
  }
  ASSERT_TRUE(firstShown()) << "paging did not reach the first turn";
  EXPECT_FALSE(hands_->findVisible(ui::byText(lastPrompt)));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Jump down"), 5s)) << "no jump-to-bottom button: " << whatTakes(ui::byAccessibilityLabel("Jump down"));
  EXPECT_TRUE(waitUntil([&] { return hands_->findVisible(ui::byText(lastPrompt)) != nullptr; }, 5s))
      << "the button did not take the transcript to its end";
}

}  // namespace
}  // namespace zorb::root
