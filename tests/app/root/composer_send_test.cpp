// Sending from the composer of the assembled app against the development
// backend, as a quick person does: Send tapped as soon as it shows after
// typing, turn after turn; each message goes into the conversation and
// shows on its transcript.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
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

}  // namespace
}  // namespace zorb::root
