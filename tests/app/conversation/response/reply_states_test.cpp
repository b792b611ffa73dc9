// The waiting, failure, limit and e-mail states of a reply, on replies the
// development backend really wrote, with the app's chat view model.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/response/email_verification_view.h"
#include "app/conversation/response/rate_limit_notice_view.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/retry_views.h"
#include "app/conversation/response/sources_view.h"
#include "app/chat/store_channels.h"
#include "app/session/zorb_model.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;
namespace {

using State = models::Message::State;

// Mounts reply views in one test app and lets them act on the view model of the chat fixture. Taps
// go in through app_, and their effects are read from the events recorded by chatHost_, from the
// composer or from the store's channels.
class ReplyStatesTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    // The base set-up runs first because vm_ belongs to that fixture.
    services_->chat = vm_;
  }
  // Replaces whatever was on screen, puts services_ into the environment of the new root and
  // settles, so a test can look for views straight after the call.
  void mount(ui::Node node) {
    app_.setRoot(std::move(node).environmentObject(services_));
    settle();
  }
  // The reply view of `m` in the selected conversation.
  void mountReply(const models::Message& m) {
    // The message model is made from `m` itself, so a test can pass a changed copy of a message,
    // for instance one with added posts, and see the copy on screen. Only the local ID ties the
    // view to the conversation.
    messageModel_ = ZorbMessageViewModel::create(m);
    mount(ZorbMessageView(selected(), m.localID).environmentObject(messageModel_));
  }
  // Serves the loop for a fixed 50 milliseconds and then moves the screen on. It suits checks that
  // nothing happened; where something is expected to happen, waitFor() waits for it instead.
  void settle() {
    serve(std::chrono::milliseconds(50));
    app_.advance(0.01);
  }
  // Moves the screen on before each check, since serving the loop alone doesn't advance app_. The
  // condition is evaluated again and again, so it must tolerate repeated calls.
  void waitFor(const std::function<bool()>& done) {
    runUntil([&] {
      app_.advance(0.01);
      return done();
    });
  }
  // The comparison adds 1 for a match and 0 otherwise.
  std::size_t events(const std::string& name) {
    std::size_t n = 0;
    for (const auto& e : chatHost_.events) n += e.name == name;
    return n;
  }
  // Searches from the end, so the newest event of that name wins; null if there is none. The
  // pointer leads into chatHost_.events, so read it before further events are recorded.
  const chat::testing::RecordingChatHost::Event* lastEvent(const std::string& name) {
    for (auto it = chatHost_.events.rbegin(); it != chatHost_.events.rend(); ++it) {
      if (it->name == name) return &*it;
    }
    return nullptr;
  }
  bool shows(const std::string& text) { return app_.find(ui::byText(text)) != nullptr; }
  ui::View* byLabel(const std::string& label) { return app_.find(ui::byAccessibilityLabel(label)); }

  ui::TestApp app_;
  // Shared by all mounts of a test: a hook that is set on it also holds for the views mounted
  // later.
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  std::shared_ptr<ZorbMessageViewModel> messageModel_;
};

// The bracketed tag in the prompt makes the turn fail, which the assertion on the state confirms
// before the view is mounted.
TEST_F(ReplyStatesTest, AFailedTurnShowsItsErrorViewAndRetryRegeneratesIt) {
  send("Tell me a story [fault:status:13:boom@0]");
  const models::Message failed = last();
  ASSERT_TRUE(failed.state.is(State::Case::failed));
  mountReply(failed);
  ASSERT_TRUE(shows(kAnErrorOccurred));
  app_.tap(*byLabel("Retry"));
  // The press is recorded during the tap itself, so it can be checked at once. The regeneration is
  // recorded only as the loop runs, hence the wait after it.
  ASSERT_EQ(events("chat_regenerate_failed_message_pressed"), 1u);
  EXPECT_TRUE(lastEvent("chat_regenerate_failed_message_pressed")->properties.empty());
  waitFor([&] { return events("chat_regenerate_response") == 1; });
  EXPECT_EQ(lastEvent("chat_regenerate_response")->properties["type"], "failed_message");
}

// Here the button is mounted on its own, without the reply around it. It records a different press
// event from the one in the error view above, with its own trackers and the reply's media URLs,
// and then leads to the same regeneration.
TEST_F(ReplyStatesTest, TheBigRetryButtonRecordsTheReplyBeforeRegenerating) {
  send("Tell me a story [fault:status:13:boom@0]");
  const models::Message failed = last();
  mount(BigRetryButton(failed));
  app_.tap(*byLabel("Retry"));
  const auto* pressed = lastEvent("chat_regenerate_pressed");
  ASSERT_NE(pressed, nullptr);
  // Compares the whole tracker set, so a tracker added to or dropped from this event fails the
  // test.
  EXPECT_EQ(pressed->trackers, telemetry::trackersWithoutProductAnalytics());
  EXPECT_TRUE(pressed->properties.contains("all_media_urls"));
  waitFor([&] { return events("chat_regenerate_response") == 1; });
  EXPECT_EQ(lastEvent("chat_regenerate_response")->properties["type"], "failed_message");
}

TEST_F(ReplyStatesTest, EditPutsThePromptBackIntoTheComposer) {
  send("Summarise the attached report");
  const models::Message reply = last();
  // The error's message is the text the view is expected to show.
  State tooLarge = State::failed(Error("file", "The file is too large to upload."));
  models::Message failed = reply;
  // Only this copy is failed; the reply in the store stays as it was. The prompt must therefore be
  // found through the conversation and not through the copy's state.
  failed.state = tooLarge;
  mount(FileSizeLimitErrorView(failed));
  EXPECT_TRUE(shows("The file is too large to upload."));
  app_.tap(*byLabel("Edit"));
  settle();
  // The composer gets the user's message that led to the reply, not the reply's own text.
  EXPECT_EQ(composer_->composition().text, "Summarise the attached report");

  // Not failed: no text, only the triangle and the button.
  mount(FileSizeLimitErrorView(reply));
  EXPECT_FALSE(shows("The file is too large to upload."));
  EXPECT_NE(byLabel("Edit"), nullptr);

  // The first message of the conversation, and a reply of another
  // conversation: nothing happens.
  models::Composition cleared = composer_->composition();
  // The tap above left the prompt in the composer. Without clearing it, the final check couldn't
  // tell a composer left alone from one filled again.
  cleared.text.clear();
  composer_->setComposition(cleared);
  EXPECT_FALSE(editPromptOfReply(*vm_, selected().messages.front()));
  models::Message elsewhere = reply;
  // An ID that no message of the selected conversation has stands for a reply from elsewhere.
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
  // Reads the flag by reference, so changing `signedIn` changes what later mounts are told without
  // setting the hook again.
  services_->isSignedIn = [&] { return signedIn; };
  mountReply(limited);
  EXPECT_TRUE(shows(kTryAgainInAnHour));
  signedIn = false;
  // The notice mounted by itself follows the same session hook as the one inside the reply.
  mount(RateLimitView(limited));
  EXPECT_TRUE(shows(kSignInToContinue));
}

TEST_F(ReplyStatesTest, ACitedReplysCapsulesOpenTheSheetOnTheirSegment) {
  send("Please cite your sources about alpine passes");
  models::Message cited = last();
  ASSERT_FALSE(cited.webResults.empty());
  models::Post post;
  post.postId = "p1";
  post.profileImageUrl = "https://pbs.example/ada_normal.jpg";
  // Added to the local copy only; the posts capsule appears because the reply is mounted from that
  // copy.
  cited.vanePosts = {post};
  std::vector<chat::SourcesIDWrapper> requests;
  auto sub = store_->channels().openSources().sink([&](const chat::SourcesIDWrapper& w) { requests.push_back(w); });
  mountReply(cited);
  ui::View* pages = app_.find(ui::byId("SourcesPagesCapsule"));
  ui::View* posts = app_.find(ui::byId("SourcesPostsCapsule"));
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(posts, nullptr);
  EXPECT_LT(app_.frameInWindow(*pages).maxX(), app_.frameInWindow(*posts).minX()) << "pages first";
  // The right capsule is tapped first, so requests[0] must name segment 1 and requests[1] segment
  // 0. A sheet that always opened on its first segment would fail.
  app_.tap(*posts);
  app_.tap(*pages);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].selectedSegment, 1);
  EXPECT_EQ(requests[0].posts.size(), 1u);
  EXPECT_EQ(requests[1].selectedSegment, 0);
  EXPECT_EQ(requests[1].webResults, cited.webResults);
  EXPECT_EQ(events("chat_vaneposts_opened"), 1u);
  EXPECT_EQ(events("chat_web_results_opened"), 1u);
  EXPECT_EQ(lastEvent("chat_web_results_opened")->trackers, telemetry::allTrackers());
}

// Follows the prompt through three returns to the app: one with the address unconfirmed, one with
// it confirmed, and one after that, which must have no effect.
TEST_F(ReplyStatesTest, TheEmailPromptChecksOnEachActivationUntilTheSessionIsAccepted) {
  runtime::PassthroughSubject<std::monostate> becameActive;
  std::vector<std::string> logged;
  int newConversations = 0;
  auto email = std::make_shared<EmailVerificationServices>(EmailVerificationServices::fromSession(
      loop_, model_, [&](const std::string& name, const foundation::Json&) { logged.push_back(name); }, "https://accounts.example/"));
  email->email = [] { return std::optional<std::string>("ada@example.com"); };
  // Lets the test decide when the app becomes active. The function returned ends the subscription;
  // it holds it through a shared pointer, so every copy of the function cancels the same one.
  email->onSceneDidBecomeActive = [&](std::function<void()> handler) {
    auto sub = std::make_shared<runtime::Cancellable>(becameActive.sink([handler](std::monostate) { handler(); }));
    return [sub] { sub->cancel(); };
  };
  email->startNewConversation = [&] { ++newConversations; };
  // The first check finds the address still unconfirmed; the real session
  // answers the ones after it.
  auto session = email->getAuthStatus;
  bool confirmed = false;
  // Answers "unconfirmed" itself until the flag is set and then passes the call on. The earlier
  // function was copied into `session` first and is captured by value; calling
  // email->getAuthStatus from here would call this lambda again without end.
  email->getAuthStatus = [&, session](std::function<void(backend::AuthStatus)> done) {
    if (!confirmed) return done(backend::AuthStatus::recoverableWith(backend::RecoverableAuthState::unconfirmedEmail));
    session(std::move(done));
  };
  // Sets the status that the prompt is later expected to clear; without a value here, the wait for
  // its clearing would prove nothing.
  model_->recoverableAuthStatus.send(backend::RecoverableAuthState::unconfirmedEmail);
  mount(EmailVerificationView().environmentObject(email));
  EXPECT_TRUE(app_.find(ui::byText(emailVerificationSentence("ada@example.com"))));
  // Exactly one entry: mounting logs the view and nothing else.
  EXPECT_EQ(logged, std::vector<std::string>{"email_confirmation_viewed"});

  app_.tap(*byLabel("Verify"));
  ASSERT_EQ(app_.window().system().openedURLs.size(), 1u);
  EXPECT_EQ(app_.window().system().openedURLs[0], "https://accounts.example/");
  EXPECT_EQ(logged.back(), "email_confirmation_opened");

  becameActive.send({});
  settle();
  EXPECT_EQ(newConversations, 0) << "still unconfirmed: nothing changes";
  EXPECT_TRUE(model_->recoverableAuthStatus.value().has_value());

  confirmed = true;
  becameActive.send({});
  // Read on the first check after the new conversation: the loop runs that
  // check before the clearing half a second later, however late both run.
  bool setWhenConfirmed = false;
  waitFor([&] {
    if (newConversations != 1) return false;
    setWhenConfirmed = model_->recoverableAuthStatus.value().has_value();
    return true;
  });
  EXPECT_EQ(logged.back(), "email_confirmation_finished");
  EXPECT_TRUE(setWhenConfirmed) << "cleared half a second later";
  waitFor([&] { return !model_->recoverableAuthStatus.value().has_value(); });
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());

  // The session would accept this check too, so a count that stays at 1 shows that the prompt no
  // longer acts on activations.
  becameActive.send({});
  settle();
  EXPECT_EQ(newConversations, 1) << "no further checks once verified";
}

TEST_F(ReplyStatesTest, ARefusedReplyForAnUnconfirmedAddressEndsInANewFocusedConversationOnReturn) {
  send("Hello [fault:status:7:unconfirmed-email@0]");
  const models::Message refused = last();
  ASSERT_TRUE(refused.state.is(State::Case::failed));
  // Kept before anything changes, because selected() will name another conversation later on.
  const std::string refusedConversation = selected().localID;
  std::vector<std::string> steps;
  // Three subscriptions write into one list, which makes the order across the separate channels
  // testable.
  auto sidebar = vm_->sidebarsManager()->triggerDetentShown.sink([&](chat::SidebarLayout layout) {
    steps.push_back(layout == chat::SidebarLayout::none ? "no sidebar" : "sidebar");
  });
  auto prepare = store_->channels().prepareForNewConversation().sink([&](std::monostate) { steps.push_back("prepare"); });
  auto focus = store_->channels().inputFieldBecomeFirstResponder().sink([&](bool on) {
    // The text depends on the selection at the moment the focus request arrives. A request sent
    // before the switch to the new conversation, or one that takes focus away, is logged as plain
    // "focus" and fails the comparison.
    steps.push_back(selected().localID != refusedConversation && on ? "focus on a new conversation" : "focus");
  });
  // The host hands in the session's services and the app view model; the
  // scene and the main screen come from them.
  services_->appViewModel = appViewModel_;
  auto email = std::make_shared<EmailVerificationServices>(
      EmailVerificationServices::fromSession(loop_, model_, {}, "https://accounts.example/"));
  // Mounted by hand instead of through mountReply(), since the e-mail services must be in the
  // environment as well.
  messageModel_ = ZorbMessageViewModel::create(refused);
  mount(ZorbMessageView(selected(), refused.localID).environmentObject(messageModel_).environmentObject(email));
  ASSERT_TRUE(shows(kEmailVerificationRequired));
  EXPECT_TRUE(steps.empty()) << "no check before the app becomes active";

  appViewModel_->sceneDidBecomeActive.send({});
  // Waits for at least three steps rather than exactly three, so that an extra one turns up in the
  // comparison below instead of leaving the wait unfulfilled.
  waitFor([&] { return steps.size() >= 3; });
  EXPECT_EQ(steps, (std::vector<std::string>{"no sidebar", "prepare", "focus on a new conversation"}));
}

}  // namespace
}  // namespace zorb::conversation::reply
