// A conversation shared by link, opened in the assembled app as a person
// does: the reply's "Share Conversation" button makes the link, the link
// opened as a universal link shows the shared conversation on its own
// screen, and "Continue conversation" copies it into the person's history
// and shows the copy on the main screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <filesystem>

#include "app/chat/conversations_manager.h"
#include "platform/ui/render/layered_png.h"
#include "app/shell/startup/scene_delegate.h"
#include "platform/ui/views/window_scene.h"
#include "tests/app/root/running_app_fixture.h"

namespace zorb::root {
namespace {

using namespace std::chrono_literals;

class SharedConversationTest : public testing::RunningAppFixture {
 protected:
  // The windows as a picture in the renders folder, for people to look at.
  void draw(const std::string& name) { drawWindows("shared_conversation", name); }
  // The link the share sheet offered, once it has.
  std::optional<std::string> sharedLink() {
    for (const auto& share : app_->window().system().shares) {
      for (const auto& item : share.items) {
        if (item.find("/share/") != std::string::npos) return item;
      }
    }
    return std::nullopt;
  }
  std::optional<std::string> selectedConversationID() {
    return app_->conversations()->list().selectedConversation().conversationID;
  }
};

TEST_F(SharedConversationTest, ASharedLinkOpensItsConversationWhichContinuesIntoTheHistory) {
  ASSERT_TRUE(signInWithGoogle());
  ASSERT_TRUE(send("Hello there"));
  const auto original = selectedConversationID();
  ASSERT_TRUE(original);
  ASSERT_TRUE(tapWhenShown(ui::byAccessibilityLabel("Share Conversation")));
  ASSERT_TRUE(waitUntil([&] { return sharedLink().has_value(); })) << "no share sheet with the link";
  const std::string link = *sharedLink();

  app_->scene().continueUserActivity({ui::kBrowsingWebActivityType, link});
  ASSERT_TRUE(waitUntil([&] { return shown(ui::byId("sharedConversation.continue")) != nullptr; }, 20s))
      << "the shared conversation's screen never showed " << link << "\n"
      << hands_->dump();
  // Its transcript shows the shared turns.
  EXPECT_TRUE(waitUntil([&] { return shown(ui::byText("Hello there")) != nullptr; }, 10s));
  draw("shared-phone-light");
  setLook(testing::tabletLook(true));
  draw("shared-tablet-dark");
  setLook(testing::phoneLook());

  ASSERT_TRUE(tapWhenShown(ui::byId("sharedConversation.continue")));
  ASSERT_TRUE(waitUntil([&] {
    const auto now = selectedConversationID();
    return now && *now != *original && !shown(ui::byId("sharedConversation.continue"));
  }, 20s)) << "the copy never became the main screen's conversation";
  const auto messages = app_->conversations()->list().selectedConversation().messages;
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front().message, "Hello there");
}

}  // namespace
}  // namespace zorb::root
