// Sending from the composer of the assembled app against the development
// backend, as a quick person does: Send tapped as soon as it shows after
// typing, turn after turn; each message goes into the conversation and
// shows on its transcript. A reply sent again shows its versions'
// switcher, whose chevrons take a touch anywhere on their buttons.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/conversation/container/chat_view_controller.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/ui/kit/sibling_switcher_action_view.h"
#include "platform/ui/views/label.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

class ComposerSendTest : public testing::RunningAppFixture {
 protected:
  // Types `text` into the composer, taps Send at once where it shows, and
  // waits until the reply ended.
  ::testing::AssertionResult sendAtOnce(const std::string& text) {
    if (!tapWhenShown(ui::byId("textField"))) return ::testing::AssertionFailure() << "no composer on screen";
    if (!hands_->type(text)) return ::testing::AssertionFailure() << "the composer took no text";
    if (!tapOnScreen(ui::byId("sendButton:send"))) {
      return ::testing::AssertionFailure() << "Send shows, but " << whatTakes(ui::byId("sendButton:send"));
    }
    chat::ConversationsManager& store = *app_->conversations();
    const bool answered = waitUntil([&] {
      answerPrompts();
      auto& list = store.list();
      const auto messages = list.selectedConversation().messages;
      const bool sent = std::any_of(messages.begin(), messages.end(), [&](const auto& m) { return m.message == text; });
      return sent && !store.tasks().conversationLocalIDToGeneratingTask().value().contains(
                         list.selectedConversationLocalID().value());
    });
    if (!answered) return ::testing::AssertionFailure() << "\"" << text << "\" never went into the conversation";
    return ::testing::AssertionSuccess();
  }

  // Whether `text` shows in a shown window within a few seconds.
  bool showsText(const std::string& text) {
    return waitUntil(
        [&] {
          for (ui::Window* window : app_->windows().windows()) {
            if (!window->isHidden() && ui::WindowDriver(*window).findVisible(ui::byText(text))) return true;
          }
          return false;
        },
        std::chrono::seconds(5));
  }
};

// The first Send after typing lands while the voice button the typing
// replaces is still fading out over it: the tap must reach Send.
TEST_F(ComposerSendTest, SendTappedRightAfterTypingSendsEachTurn) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(sendAtOnce("think about it"));
  ASSERT_TRUE(sendAtOnce("Show me a table"));
  const auto messages = app_->conversations()->list().selectedConversation().messages;
  std::vector<std::string> users;
  for (const auto& m : messages) {
    if (m.sender == models::Sender::user) users.push_back(m.message);
  }
  EXPECT_EQ(users, (std::vector<std::string>{"think about it", "Show me a table"}));
  EXPECT_EQ(messages.size(), 4u);
  // The message sent last is brought to the top, where it shows; the first
  // turn may lie above it, scrolled away.
  EXPECT_TRUE(showsText("Show me a table"));
}

// A message sent the moment a change of its conversation came through (the
// title the server gave it, here): the conversation's changes reach the
// transcript throttled, so the message's row comes to the transcript only
// with the next delivery, by when its reply, long, has come in whole. The
// transcript brings the message to the top, not to the end of its reply,
// and the jump-down button leads on to that end.
TEST_F(ComposerSendTest, AMessageWhoseLongReplyComesInWholeShowsAtTheTop) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(sendAtOnce("hello there"));
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("a long story"));
  ui::View* send = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (send = shown(ui::byId("sendButton:send"))) != nullptr; }));
  auto* transcript =
      dynamic_cast<conversation::ConversationViewController*>(app_->chatScreen()->conversationViewController());
  ASSERT_NE(transcript, nullptr);
  chat::ConversationsManager& store = *app_->conversations();
  // The transcript holds the conversation as it is, and a while passes
  // with no change of it.
  ASSERT_TRUE(waitUntil([&] {
    const auto held = transcript->conversation();
    const auto stored = store.list().selectedConversation().messages;
    return held && held->messages.size() == 2 && stored.size() == 2 && held->messages.back() == stored.back();
  })) << "the transcript never took the reply's end";
  restsForASecond();
  // Send is tapped as the new title comes through.
  bool tapped = false;
  runtime::Cancellable titled = store.list().selectedConversationChanged().sink([&](const models::Conversation&) {
    if (std::exchange(tapped, true)) return;
    ui::WindowDriver(*send->window()).tap(*send);
  });
  const std::string localID = store.list().selectedConversationLocalID().value();
  ASSERT_TRUE(store.list().applyConversationChange(localID, [](models::Conversation& c) { c.title = "Greetings"; }));
  EXPECT_TRUE(waitUntil([&] {
    return tapped && store.tasks().conversationLocalIDToGeneratingTask().value().empty() &&
           store.list().selectedConversation().messages.size() == 4;
  })) << "the second message was not answered";
  titled.cancel();
  EXPECT_TRUE(showsText("a long story")) << "the transcript shows the reply's end, not the message sent";
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byAccessibilityLabel("Jump down")) != nullptr; }, std::chrono::seconds(5)))
      << "no jump-down button under the message: " << whatTakes(ui::byAccessibilityLabel("Jump down"));
}

// A reply regenerated has two versions, and its action bar shows the
// switcher between them: two chevron buttons of 38 by 30 points beside a
// counter one line high. Each button takes a touch anywhere on it, near
// its top and bottom edges too (the switcher's row was as high as its
// counter, and the buttons' bands above and below it took no touches); a
// touch near the backward button's top edge shows the first version.
TEST_F(ComposerSendTest, ARegeneratedRepliesSwitcherTakesTouchesAcrossItsButtons) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(sendAtOnce("hello there"));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Regenerate"))) << whatTakes(ui::byAccessibilityLabel("Regenerate"));
  appui::SiblingSwitcherActionView* switcher = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    answerPrompts();
    ui::View* found = hands_->findVisible(ui::byType("SiblingSwitcherActionView"));
    switcher = dynamic_cast<appui::SiblingSwitcherActionView*>(found);
    return switcher && switcher->label().text() == "2/2" && !app_->conversations()->tasks().conversationLocalIDToGeneratingTask().value().contains(
                                                                app_->conversations()->list().selectedConversationLocalID().value());
  }, std::chrono::seconds(30))) << "no switcher showing 2/2 under the regenerated reply";
  settle(0.5);
  // At 2/2 the backward chevron is the one enabled.
  appui::ZBButton& button = switcher->backwardButton();
  const ui::Rect back = hands_->frameInWindow(button);
  EXPECT_EQ(back.size, (ui::Size{38, 30}));
  for (const double y : {back.minY() + 2, back.midY(), back.maxY() - 2}) {
    ui::View* hit = app_->window().hitTest({back.midX(), y});
    EXPECT_TRUE(hit && hit->isDescendant(&button))
        << "a touch " << y - back.minY() << " points into the chevron's button of " << back.height() << " goes to "
        << (hit ? hit->className() : std::string("nothing"));
  }
  hands_->tap(ui::Point{back.midX(), back.minY() + 2});
  EXPECT_TRUE(waitUntil([&] {
    ui::View* found = hands_->findVisible(ui::byType("SiblingSwitcherActionView"));
    auto* shown = dynamic_cast<appui::SiblingSwitcherActionView*>(found);
    return shown && shown->label().text() == "1/2";
  }, std::chrono::seconds(5))) << "a touch near the backward chevron's top edge did not show the first version";
}

}  // namespace
}  // namespace zorb::root
