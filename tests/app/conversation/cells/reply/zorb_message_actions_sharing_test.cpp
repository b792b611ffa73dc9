/*
 * Covers sharing a conversation from a reply's action bar, both through the system share sheet and
 * by posting the link to Vane. The fixture first sends a real message, because a share link can be
 * made only for a response the development backend knows. A tap starts an asynchronous request, so
 * the tests check the busy state right after it, pump the loop, and then compare the recorded
 * shares, opened URLs and chat events. The encoding of the link for the composer is checked
 * separately, without a view.
 */
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/cells/reply/zorb_message_actions_view.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::conversation {
namespace {

struct SharingReplyHost : ZorbMessageSubviewDelegate {
  std::shared_ptr<chat::ChatViewModel> chat;
  std::shared_ptr<chat::ChatViewModel> chatViewModel() override { return chat; }
};

// The link travels as the value of one query parameter, so reserved characters must be escaped: a
// bare `&` would end the message early and a bare `#` would start a fragment. In the second case
// `a=1&b=2+3#top` becomes `a%3D1%26b%3D2%2B3%23top`, while `-`, `_`, `.` and `~` in the third stay
// as they are.
TEST(VaneComposerURLTest, KeepsTheWholeLinkInsideTheMessage) {
  static const struct {
    const char* link;
    const char* expected;
  } cases[] = {
      {"https://zorb.app/share/abc", "quillet://post?message=https%3A%2F%2Fzorb.app%2Fshare%2Fabc"},
      {"https://z.app/s?a=1&b=2+3#top", "quillet://post?message=https%3A%2F%2Fz.app%2Fs%3Fa%3D1%26b%3D2%2B3%23top"},
      {"https://z.app/s/a-b_c.d~e", "quillet://post?message=https%3A%2F%2Fz.app%2Fs%2Fa-b_c.d~e"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZorbMessageActionsView::vaneComposerURL(c.link), c.expected);
}

// The bar on a reply the development backend really wrote.
class ZorbMessageActionsSharingTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The reply is taken after the message has been sent, so it carries the backend's own ids. A
  // failed assertion here keeps the test body from running with a reply that cannot be shared.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    host_->chat = vm_;
    app_.setRoot(std::make_shared<ui::ViewController>());
    send("Tell me about mountain passes");
    reply_ = last();
    ASSERT_TRUE(reply_.responseID);
    ASSERT_TRUE(selected().conversationID);
  }
  std::shared_ptr<ZorbMessageActionsView> bar(models::Message m) {
    // The callback reads `quilletInstalled_` at the time of each call, so a test can flip the flag
    // without changing the services.
    ZorbMessageActionsView::Services services{.canOpenURL = [this](const std::string&) { return quilletInstalled_; }};
    auto b = ZorbMessageActionsView::make({.message = std::move(m), .isLastMessage = true}, host_, services);
    b->setFrame({0, 100, 358, 40});
    app_.window().addSubview(b);
    app_.layout();
    return b;
  }
  std::vector<std::string> eventNames() {
    std::vector<std::string> out;
    for (const auto& e : chatHost_.events) {
      // Keeps just the names starting with `chat_share`, so that events from sending the message
      // in `SetUp` do not disturb the comparisons.
      if (e.name.rfind("chat_share", 0) == 0) out.push_back(e.name);
    }
    return out;
  }

  ui::TestApp app_;
  std::shared_ptr<SharingReplyHost> host_ = std::make_shared<SharingReplyHost>();
  models::Message reply_;
  bool quilletInstalled_ = true;
};

TEST_F(ZorbMessageActionsSharingTest, SharesTheLinkOnceAndShowsTheCheckmarkForTwoSeconds) {
  auto b = bar(reply_);
  b->shareTapped();
  // Read before the loop runs, this is the state during the request: flag up, button at half
  // strength, progress view attached to the bar.
  EXPECT_TRUE(b->isSharingLink());
  EXPECT_EQ(b->shareLinkButton->alpha(), 0.5);
  EXPECT_EQ(b->shareLinkProgressView->superview(), b.get());
  b->shareTapped();  // ignored while the first runs
  // Waits for the button's alpha as well as the flag, because the checks below read the button in
  // its restored state.
  runUntil([&] { return !b->isSharingLink() && b->shareLinkButton->alpha() == 1; });
  auto& system = app_.window().system();
  // A single recorded share shows that the second tap did not queue another request.
  ASSERT_EQ(system.shares.size(), 1u);
  ASSERT_EQ(system.shares[0].items.size(), 1u);
  const std::string url = system.shares[0].items[0];
  EXPECT_NE(url.find("/share/"), std::string::npos) << url;
  ASSERT_EQ(eventNames(), std::vector<std::string>{"chat_share_pressed"});
  EXPECT_EQ(chatHost_.events.back().properties["share_url"], url);
  EXPECT_EQ(b->shareLinkButton->currentImage()->name(), "zorb-checkmark");
  EXPECT_EQ(b->shareLinkButton->alpha(), 1);
  EXPECT_EQ(b->shareLinkProgressView->alpha(), 0);
  // The checks at 1.9 and 2.1 seconds bracket the two second period, so a checkmark that ends too
  // early or too late fails.
  app_.advance(1.9);
  EXPECT_EQ(b->shareLinkButton->currentImage()->name(), "zorb-checkmark");
  app_.advance(0.2);
  EXPECT_EQ(b->shareLinkButton->currentImage()->name(), "zorb-share");
}

TEST_F(ZorbMessageActionsSharingTest, AFailedShareRestoresTheButtonAndCanBeTriedAgain) {
  models::Message unknown = reply_;
  // Only the response id is replaced; everything else stays real, so the failure comes from the
  // lookup of that id.
  unknown.responseID = "no-such-response";
  auto b = bar(unknown);
  b->shareTapped();
  runUntil([&] { return !b->isSharingLink() && b->shareLinkButton->alpha() == 1; });
  EXPECT_TRUE(app_.window().system().shares.empty());
  EXPECT_TRUE(eventNames().empty());
  EXPECT_TRUE(chatHost_.anyLineContains("Failed to get share conversation URL: "));
  EXPECT_EQ(b->shareLinkButton->currentImage()->name(), "zorb-share");
  EXPECT_EQ(b->shareLinkButton->alpha(), 1);
  b->shareTapped();
  EXPECT_TRUE(b->isSharingLink()) << "usable again";
  // Lets the second request finish before the bar and the fixture go away.
  runUntil([&] { return !b->isSharingLink(); });
}

TEST_F(ZorbMessageActionsSharingTest, PostsToVaneOnlyForVaneUsersWithQuillet) {
  auto titles = [](ZorbMessageActionsView& b) {
    std::vector<std::string> out;
    // `std::get` throws if an entry is something other than a plain action, so a change in the
    // kind of entry fails the test too.
    for (const auto& e : b.moreActionsMenu->menu->children) out.push_back(std::get<ui::MenuAction>(e).title);
    return out;
  };
  EXPECT_EQ(titles(*bar(reply_)), (std::vector<std::string>{"Copy Plaintext", "Copy Conversation ID"}))
      << "no Vane user name";
  models::UserProfile profile;
  profile.vaneUsername = "ada";
  // A new bar is made after each change of the profile or the installed flag, so the test does not
  // rely on an existing menu refreshing itself.
  userManager_->userProfile.send(profile);
  quilletInstalled_ = false;
  EXPECT_EQ(titles(*bar(reply_)).size(), 2u) << "no Quillet app";
  quilletInstalled_ = true;
  auto b = bar(reply_);
  const ui::MenuAction* post = b->moreActionsMenu->menu->find("Post to Vane");
  ASSERT_NE(post, nullptr);
  post->handler();
  // The handler returns before the link is there, so the second share event serves as the sign
  // that the whole flow is done.
  runUntil([&] { return eventNames().size() == 2; });
  const auto& opened = app_.window().system().openedURLs;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"chat_share_to_vane_pressed", "chat_share_pressed"}));
  // The two share events are the last ones logged, so the one before the last is the Vane press,
  // and it carries the link that the opened URL must contain.
  const std::string link = chatHost_.events[chatHost_.events.size() - 2].properties["share_url"];
  EXPECT_NE(link.find("/share/"), std::string::npos);
  EXPECT_EQ(opened[0], ZorbMessageActionsView::vaneComposerURL(link));
  EXPECT_EQ(chatHost_.events.back().properties["target"], "vane");
}

}  // namespace
}  // namespace zorb::conversation
