// The waiting, failure, limit and e-mail states of a reply, on replies the
// development backend really wrote, with the app's chat view model.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/response/email_verification_view.h"
#include "app/conversation/response/rate_limit_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/response/standins/zorb_message_view_model.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {
namespace {

using State = models::Message::State;

class ReplyStatesTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    services_->chat = vm_;
  }
  void mount(ui::Node node) {
    app_.setRoot(std::move(node).environmentObject(services_));
    settle();
  }
  // The reply view of `m` in the selected conversation.
  void mountReply(const models::Message& m) {
    messageModel_ = std::make_shared<ZorbMessageViewModel>(m);
    mount(ZorbMessageView(selected(), m.localID).environmentObject(messageModel_));
  }
  void settle() {
    serve(std::chrono::milliseconds(50));
    app_.advance(0.01);
  }
  void waitFor(const std::function<bool()>& done) {
    runUntil([&] {
      app_.advance(0.01);
      return done();
    });
  }
  std::size_t events(const std::string& name) {
    std::size_t n = 0;
    for (const auto& e : chatHost_.events) n += e.name == name;
    return n;
  }
  const chat::testing::RecordingChatHost::Event* lastEvent(const std::string& name) {
    for (auto it = chatHost_.events.rbegin(); it != chatHost_.events.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  bool shows(const std::string& text) { return app_.find(ui::byText(text)) != nullptr; }
  ui::View* byLabel(const std::string& label) { return app_.find(ui::byAccessibilityLabel(label)); }

  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  std::shared_ptr<ZorbMessageViewModel> messageModel_;
};

TEST_F(ReplyStatesTest, AFailedTurnShowsItsErrorViewAndRetryRegeneratesIt) {
  send("Tell me a story [fault:status:13:boom@0]");
  const models::Message failed = last();
  ASSERT_TRUE(failed.state.is(State::Case::failed));
  mountReply(failed);
  ASSERT_TRUE(shows(kAnErrorOccurred));
  app_.tap(*byLabel("Retry"));
  ASSERT_EQ(events("chat_regenerate_failed_message_pressed"), 1u);
  EXPECT_TRUE(lastEvent("chat_regenerate_failed_message_pressed")->properties.empty());
  waitFor([&] { return events("chat_regenerate_response") == 1; });
  EXPECT_EQ(lastEvent("chat_regenerate_response")->properties["type"], "failed_message");
}

TEST_F(ReplyStatesTest, TheBigRetryButtonRecordsTheReplyBeforeRegenerating) {
  send("Tell me a story [fault:status:13:boom@0]");
  const models::Message failed = last();
  mount(BigRetryButton(failed));
  app_.tap(*byLabel("Retry"));
  const auto* pressed = lastEvent("chat_regenerate_pressed");
  ASSERT_NE(pressed, nullptr);
  EXPECT_EQ(pressed->trackers, telemetry::trackersWithoutProductAnalytics());
  EXPECT_TRUE(pressed->properties.contains("all_media_urls"));
  waitFor([&] { return events("chat_regenerate_response") == 1; });
  EXPECT_EQ(lastEvent("chat_regenerate_response")->properties["type"], "failed_message");
}

TEST_F(ReplyStatesTest, EditPutsThePromptBackIntoTheComposer) {
  send("Summarise the attached report");
  const models::Message reply = last();
  State tooLarge = State::failed(Error("file", "The file is too large to upload."));
  models::Message failed = reply;
  failed.state = tooLarge;
  mount(FileSizeLimitErrorView(failed));
  EXPECT_TRUE(shows("The file is too large to upload."));
  app_.tap(*byLabel("Edit"));
  settle();
  EXPECT_EQ(composer_->composition().text, "Summarise the attached report");

  // Not failed: no text, only the triangle and the button.
  mount(FileSizeLimitErrorView(reply));
  EXPECT_FALSE(shows("The file is too large to upload."));
  EXPECT_NE(byLabel("Edit"), nullptr);

  // The first message of the conversation, and a reply of another
  // conversation: nothing happens.
  models::Composition cleared = composer_->composition();
  cleared.text.clear();
  composer_->setComposition(cleared);
  EXPECT_FALSE(editPromptOfReply(*vm_, selected().messages.front()));
  models::Message elsewhere = reply;
  elsewhere.localID = "not-here";
  EXPECT_FALSE(editPromptOfReply(*vm_, elsewhere));
  EXPECT_EQ(composer_->composition().text, "");
}

TEST_F(ReplyStatesTest, TheRateLimitNoticeReadsForTheSession) {
  send("Hello [fault:status:8:Too many messages@0]");
  const models::Message limited = last();
  ASSERT_TRUE(limited.state.is(State::Case::failed));
  mountReply(limited);
  EXPECT_TRUE(shows(kMessageLimitReached));
  EXPECT_TRUE(shows(kSignInToContinue)) << "the fixture's session is anonymous";
  bool signedIn = true;
  services_->isSignedIn = [&] { return signedIn; };
  mountReply(limited);
  EXPECT_TRUE(shows(kTryAgainInAnHour));
  signedIn = false;
  mount(RateLimitView(limited));
  EXPECT_TRUE(shows(kSignInToContinue));
}

}  // namespace
}  // namespace zorb::conversation::reply
