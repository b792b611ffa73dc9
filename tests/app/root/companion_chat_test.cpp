// A companion's text chat in the assembled app against the development
// backend, as a person uses it: the Companions page's chat button on a
// companion's tile opens the chat; a message typed and sent there shows on
// the page with the companion's reply, as does a message sent with Return;
// the conversation then shows among the sidebar's companions.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/user/user_manager.h"
#include "app/chat/user/user_settings.h"
#include "platform/ui/views/text_input.h"
#include "platform/window/key_press.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

// The desktop's Return key (GDK's key symbol).
constexpr unsigned kReturnKey = 0xff0d;

class CompanionChatTest : public testing::RunningAppFixture {
 protected:
  // Replies stream token by token, as the program's backend sends them.
  devbackend::DevBackend::Options backendOptions() const override { return {}; }

  // Signed in, Mirel's tile's chat button tapped on the Companions page and
  // her chat's composer on screen.
  ::testing::AssertionResult openMirelsChat() {
    if (!signInWithGoogle()) return ::testing::AssertionFailure() << "no sign-in";
    if (!tapWhenShown(ui::byText("Companions"))) return ::testing::AssertionFailure() << "no Companions tab";
    auto chatButton = [&] {
      ui::View* tile = shown(ui::byId("companion-mirel"));
      ui::View* button = tile ? hands_->find(ui::byId("chat"), tile) : nullptr;
      if (!button || !hands_->isHittable(*button)) return false;
      hands_->tap(*button);
      return true;
    };
    if (!waitUntil(chatButton, 30s)) {
      return ::testing::AssertionFailure() << "no chat button; " << whatTakes(ui::byId("companion-mirel"));
    }
    const bool opened = waitUntil([&] {
      answerPrompts();
      ui::View* placeholder = hands_->find(ui::byText("Chat with Mirel"));
      return placeholder && hands_->isVisible(*placeholder) && shown(ui::byId("textField"));
    });
    if (!opened) return ::testing::AssertionFailure() << "no companion chat; " << whatTakes(ui::byId("companionCallInput"));
    return ::testing::AssertionSuccess();
  }

  // The companion conversation of the store, once it holds `text` and a
  // finished reply after it; the reply's text, or none.
  std::optional<std::string> replyTo(const std::string& text) {
    chat::ConversationsManager& store = *app_->conversations();
    std::optional<std::string> reply;
    waitUntil([&] {
      answerPrompts();
      auto& list = store.list();
      if (!list.selectedCompanionID().value()) return false;
      const auto messages = list.selectedConversation().messages;
      bool sent = false;
      for (const auto& m : messages) {
        if (m.message == text) sent = true;
        else if (sent && m.sender == models::Sender::zorb && !m.message.empty()) reply = m.message;
      }
      const bool generating =
          store.tasks().conversationLocalIDToGeneratingTask().value().contains(list.selectedConversationLocalID().value());
      return reply && !generating;
    }, 30s);
    return reply;
  }

  // Whether the companions page's transcript shows `text` where a person
  // sees it.
  bool transcriptShows(const std::string& text) {
    ui::View* page = hands_->find(ui::byId("companionConversation"));
    ui::View* v = page ? hands_->find(ui::byText(text), page) : nullptr;
    return v && hands_->isVisible(*v);
  }
};

TEST_F(CompanionChatTest, TheSentMessageAndTheCompanionsReplyShowOnThePage) {
  ASSERT_TRUE(openMirelsChat());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("Hello Mirel"));
  ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send"))) << whatTakes(ui::byId("sendButton:send"));
  const auto reply = replyTo("Hello Mirel");
  ASSERT_TRUE(reply) << "the backend's reply never reached the store";
  EXPECT_TRUE(waitUntil([&] { return transcriptShows("Hello Mirel") && transcriptShows(*reply); }))
      << "the companion's transcript does not show the turn; " << whatTakes(ui::byId("companionConversation"));
  drawWindows("companion_chat", "companion-chat-phone-light");
}

// The opened chat's composer takes the keyboard by itself: what a person
// types without tapping it shows in that composer, on the companions page,
// and not in the chat page's composer beside it, off screen.
TEST_F(CompanionChatTest, TheOpenedChatsComposerTakesTheKeyboardByItself) {
  ASSERT_TRUE(openMirelsChat());
  // The text view of the composer a person sees.
  auto shownText = [&]() -> ui::View* {
    ui::View* field = shown(ui::byId("textField"));
    return field ? hands_->find([](const ui::View& v) { return dynamic_cast<const ui::TextInput*>(&v) != nullptr; }, field)
                 : nullptr;
  };
  ui::View* input = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    input = shownText();
    return input && input->window() && input->window()->firstResponder() == input;
  }, 5s)) << "the companion's composer did not take the keyboard";
  ASSERT_TRUE(hands_->type("Without a tap"));
  settle(0.2);
  input = shownText();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(dynamic_cast<ui::TextInput*>(input)->text(), "Without a tap");
}

// Return in the companion chat's composer, as the desktop window delivers
// it to the first responder, sends as the send button does.
TEST_F(CompanionChatTest, ReturnSendsTheCompanionChatsMessage) {
  ASSERT_TRUE(openMirelsChat());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("Are you there"));
  ui::View* field = shown(ui::byId("textField"));
  ASSERT_NE(field, nullptr);
  ui::Window* window = field->window();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(window->firstResponder(), nullptr) << "the composer took no focus";
  const auto returnKey = window::keyPressFor(kReturnKey, 0);
  ASSERT_TRUE(returnKey);
  EXPECT_TRUE(window::deliverKey(*window, *returnKey));
  const auto reply = replyTo("Are you there");
  ASSERT_TRUE(reply) << "Return sent nothing";
  EXPECT_TRUE(waitUntil([&] { return transcriptShows("Are you there"); }));
}

// The conversation with the companion shows among the sidebar's companions.
TEST_F(CompanionChatTest, TheCompanionConversationShowsInTheSidebar) {
  ASSERT_TRUE(openMirelsChat());
  ASSERT_TRUE(tapWhenShown(ui::byId("textField")));
  ASSERT_TRUE(hands_->type("Remember me"));
  ASSERT_TRUE(tapWhenShown(ui::byId("sendButton:send")));
  ASSERT_TRUE(replyTo("Remember me"));
  chat::UserManager& users = *app_->userManager();
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& f : users.get(chat::keys::friendsConversations)) {
      if (f.avatarID == "mirel") return true;
    }
    return false;
  })) << "the companion conversation was not kept as the companion's";
  // The sidebar, from the Ask tab's chat.
  ASSERT_TRUE(tapWhenShown(ui::byText("Ask")));
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Open sidebar"))) << whatTakes(ui::byAccessibilityLabel("Open sidebar"));
  EXPECT_TRUE(waitUntil([&] {
    ui::View* strip = shown(ui::byId("companion-strip"));
    return strip && hands_->find(ui::byId("companion-mirel"), strip);
  })) << "the sidebar shows no companion conversation; " << whatTakes(ui::byId("companion-strip"));
  drawWindows("companion_chat", "sidebar-companions-phone-light");
}

}  // namespace
}  // namespace zorb::root
