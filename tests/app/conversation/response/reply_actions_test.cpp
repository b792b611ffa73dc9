// The reply's action bar, feedback and referenced-conversations sheet on a
// reply the development backend really wrote, with the conversation store
// and chat view model the app uses.
#include <gtest/gtest.h>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/response/action_bar_layout.h"
#include "app/conversation/response/actions_view.h"
#include "app/conversation/response/generated_images_view.h"
#include "app/conversation/response/memory_references_sheet.h"
#include "app/conversation/response/reply_services.h"
#include "app/conversation/response/share_link_view.h"
#include "app/conversation/response/reply_copy.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/conversation/response/zorb_message_view.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::reply {

using message::ZorbMessageViewModel;
namespace {

class ReplyActionsTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    // Comes first because it prepares the chat view model that the next line hands to the
    // services.
    ChatViewModelFixture::SetUp();
    services_->chat = vm_;
    services_->checkGate = [this](const std::string& g) { return gates_.contains(g); };
    // Runs a whole turn, so reply_ is a finished answer with ids given by the server. The two
    // fatal checks guard the tests that dereference those ids: a fatal failure in SetUp keeps the
    // test body from running.
    send("Tell me about mountain passes");
    reply_ = last();
    ASSERT_TRUE(reply_.responseID);
    ASSERT_TRUE(selected().conversationID);
  }
  // The bar of `m`, mounted as the reply view mounts it.
  void mount(const models::Message& m) {
    messageModel_ = ZorbMessageViewModel::create(m);
    // Reads the message when the button is pressed, not when the bar is mounted, so an update sent
    // in between is what gets copied.
    auto copy = [this] { copyReplyToPasteboard(app_.window().system().pasteboard, messageModel_->messageUpdate.value().message); };
    app_.setRoot(ActionsView(m, true, copy).environmentObject(messageModel_).environmentObject(services_));
    settle();
  }
  // Serves the loop and redraws until `done` holds.
  void waitFor(const std::function<bool()>& done) {
    runUntil([&] {
      // The redraw is part of the condition, because views change only when the app is advanced.
      // Serving the loop alone could leave `done` waiting on a stale screen.
      app_.advance(0.01);
      return done();
    });
  }
  // Gives short work a fixed 50 ms and one redraw. Results that depend on a server answer or a
  // delay belong in waitFor instead.
  void settle() {
    serve(std::chrono::milliseconds(50));
    app_.advance(0.01);
  }
  ui::View* byLabel(const std::string& label) { return app_.find(ui::byAccessibilityLabel(label)); }
  // Matches by prefix and keeps the recorded order: "chat_share" finds both chat_share_pressed and
  // chat_share_to_vane_pressed.
  std::vector<std::string> eventNames(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : chatHost_.events) {
      if (e.name.rfind(prefix, 0) == 0) out.push_back(e.name);
    }
    return out;
  }
  int linesStartingWith(const std::string& prefix) {
    int n = 0;
    // The comparison adds 1 for a line that begins with the prefix and 0 for any other.
    for (const auto& [line, level] : chatHost_.lines) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  ui::SystemRecorder& system() { return app_.window().system(); }

  ui::TestApp app_;
  std::shared_ptr<ReplyServices> services_ = std::make_shared<ReplyServices>();
  std::shared_ptr<ZorbMessageViewModel> messageModel_;
  std::set<std::string> gates_;
  models::Message reply_;
};

TEST_F(ReplyActionsTest, AShareLinkIsMadeOnceAndHandedToTheShareSheetOnEveryPress) {
  mount(reply_);
  ui::View* share = byLabel("Shared");
  ASSERT_NE(share, nullptr);
  app_.tap(*share);
  waitFor([&] { return system().shares.size() == 1; });
  const std::string url = system().shares[0].items.at(0);
  EXPECT_NE(url.find("/share/"), std::string::npos) << url;
  // The exact list comes before the property checks, which read the last event and rely on its
  // being this one.
  ASSERT_EQ(eventNames("chat_share"), std::vector<std::string>{"chat_share_pressed"});
  EXPECT_EQ(chatHost_.events.back().properties["share_url"], url);
  EXPECT_EQ(chatHost_.events.back().properties["response_chat_item_id"], *reply_.responseID);

  // The button is looked up again, since the redraws in between may have replaced the view found
  // before.
  app_.tap(*byLabel("Shared"));
  waitFor([&] { return system().shares.size() == 2; });
  EXPECT_EQ(system().shares[1].items.at(0), url);
  // This line is logged when a link is requested. After two presses it is there once, so the
  // second press reused the first link.
  EXPECT_EQ(linesStartingWith("Get share link, responseID: "), 1) << "the link is asked for once";
}

TEST_F(ReplyActionsTest, APressWhileTheReplyStreamsWaitsForItsResponseID) {
  models::Message streaming = reply_;
  // Only the id and the state differ from the real reply, so the full message sent later is the
  // same reply with its id filled in.
  streaming.responseID.reset();
  streaming.state = models::Message::State::cancelled();  // stopped: its id comes afterwards
  mount(streaming);
  app_.tap(*byLabel("Shared"));
  settle();
  EXPECT_EQ(linesStartingWith("Get share link, responseID: "), 1);
  EXPECT_TRUE(chatHost_.anyLineContains("Get share link, responseID: ")) << "nothing after the key";
  // The press is held, not dropped: there is no share sheet yet and no second tap follows, but the
  // id alone completes it below.
  EXPECT_TRUE(system().shares.empty());

  messageModel_->messageUpdate.send(reply_);  // the id arrives
  waitFor([&] { return system().shares.size() == 1; });
  EXPECT_EQ(linesStartingWith("Received response ID in await for share (response was stopped): " + *reply_.responseID), 1);
}

TEST_F(ReplyActionsTest, AWaitEndsWithAnAlertWhenTheReplyEndsWithoutAnID) {
  models::Message m = reply_;
  m.responseID.reset();
  m.state = models::Message::State::cancelled();
  // Uses the request without any view, so the state changes reach it only through setMessage.
  auto request = std::make_shared<ShareLinkRequest>(services_, *selected().conversationID);
  request->setMessage(m);
  std::optional<Result<std::string>> outcome;
  request->getShareLink([&](Result<std::string> r) { outcome = std::move(r); });
  EXPECT_TRUE(request->isWaiting()) << "a stopped reply is told its id afterwards";
  // A failed reply will get no id, so setMessage itself ends the wait. The outcome is read on the
  // next lines without serving the loop, which means the callback has to run inside that call.
  m.state = models::Message::State::failed(Error("x", "broke"));
  request->setMessage(m);
  ASSERT_TRUE(outcome);
  // The outer optional says that an answer came; the inner result is false because that answer is
  // an error.
  ASSERT_FALSE(*outcome);
  EXPECT_EQ(outcome->error().message(), ShareLinkRequest::kEndedWithoutID);

  // Cleared so that the second half cannot pass on the answer of the first.
  outcome.reset();
  m.state = models::Message::State::inProgress();
  auto leaving = std::make_shared<ShareLinkRequest>(services_, *selected().conversationID);
  leaving->setMessage(m);
  leaving->getShareLink([&](Result<std::string> r) { outcome = std::move(r); });
  // Also answers at once, but with a message of its own, so a caller can tell leaving the screen
  // from a reply that ended without an id.
  leaving->cancelWait();
  ASSERT_TRUE(outcome && !*outcome);
  EXPECT_EQ(outcome->error().message(), ShareLinkRequest::kLeftScreen);
}

TEST_F(ReplyActionsTest, PostToVaneOpensTheComposerWithANewLinkAndRecordsBothEvents) {
  // Sent before mounting, so the bar is built for a user who has a Vane name. The menu then ends
  // with the entry for posting.
  models::UserProfile profile;
  profile.vaneUsername = "ada";
  userManager_->userProfile.send(profile);
  mount(reply_);
  ui::View* more = byLabel("More Actions");
  ASSERT_NE(more, nullptr);
  app_.tap(*more);
  ASSERT_TRUE(system().menuOpen);
  std::vector<std::string> titles;
  // std::get throws if an entry is something other than a plain action, such as a submenu, so a
  // change in the menu's structure shows up here.
  for (const auto& e : system().menus.back()->children) titles.push_back(std::get<ui::MenuAction>(e).title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Copy Plaintext", "Copy Conversation ID", "Post to Vane"}));
  ASSERT_TRUE(system().chooseMenuAction("Post to Vane"));
  // Waits for the second event, which comes last; by then the URL has been opened and both records
  // can be read.
  waitFor([&] { return eventNames("chat_share").size() == 2; });
  EXPECT_EQ(eventNames("chat_share"), (std::vector<std::string>{"chat_share_to_vane_pressed", "chat_share_pressed"}));
  ASSERT_EQ(system().openedURLs.size(), 1u);
  // The last but one event is the Vane press. It carries the link, and the general share event
  // after it carries the target.
  const std::string link = chatHost_.events[chatHost_.events.size() - 2].properties["share_url"];
  EXPECT_EQ(system().openedURLs[0], vanePostURL(link));
  EXPECT_EQ(chatHost_.events.back().properties["target"], "vane");

  app_.tap(*byLabel("More Actions"));
  ASSERT_TRUE(system().chooseMenuAction("Copy Plaintext"));
  // Still a single item on the pasteboard, holding the reply's source text under the plain text
  // type.
  ASSERT_EQ(system().pasteboard.items().size(), 1u);
  EXPECT_EQ(system().pasteboard.items()[0].at("public.text"), reply_.message);
}

TEST_F(ReplyActionsTest, CopyPutsMarkdownAndHTMLAndShowsTheCheckmarkForTwoSeconds) {
  mount(reply_);
  app_.tap(*byLabel("Copy"));
  settle();
  ASSERT_EQ(system().pasteboard.items().size(), 1u);
  const auto& item = system().pasteboard.items()[0];
  EXPECT_FALSE(item.at(kPlainTextType).empty());
  // A search limited to position 0 tests how the text begins, without comparing the whole page.
  EXPECT_EQ(item.at(kHTMLType).rfind("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body>", 0), 0u);
  EXPECT_EQ(system().haptics.back(), ui::HapticKind::notificationSuccess);
  EXPECT_EQ(eventNames("chat_copy_pressed").size(), 1u);
  // The label changes with the icon, so "Copied" stands for the checkmark and the return of "Copy"
  // for its end.
  EXPECT_NE(byLabel("Copied"), nullptr);
  // Two seconds later on the loop's clock, the checkmark goes.
  waitFor([&] { return byLabel("Copy") != nullptr; });
  EXPECT_NE(byLabel("Copy"), nullptr);
}

TEST_F(ReplyActionsTest, RegenerateRecordsItsEventAndGivesASecondVersion) {
  mount(reply_);
  app_.tap(*byLabel("Retry"));
  ASSERT_EQ(eventNames("chat_regenerate_pressed").size(), 1u);
  // Looked up by name rather than taken as the last event, because the press also starts a new
  // turn.
  for (const auto& e : chatHost_.events) {
    if (e.name == "chat_regenerate_pressed") {
      EXPECT_EQ(e.trackers, telemetry::trackersWithoutProductAnalytics());
    }
  }
  // A regenerated answer is a sibling of the old one, so the parent gaining a second child is the
  // sign of a new version.
  const std::string parent = reply_.parentLocalID;
  runUntil([&] {
    auto c = selected();
    auto it = c.messageTree.idToChildren().find(parent);
    // Both parts are needed: the second child can be there while its text is still coming in, and
    // only a finished reply is passed on below.
    return it != c.messageTree.idToChildren().end() && it->second.size() == 2 && lastIs(models::Message::State::Case::finished);
  });
  // This test feeds the mounted bar itself. The switcher appears once the bar has received the new
  // version through its model.
  messageModel_->messageUpdate.send(last());
  waitFor([&] { return app_.find(ui::byId("MessageSiblingSwitcher")) != nullptr; });
}

TEST_F(ReplyActionsTest, FeedbackRecordsItsEventsAndMovesTheSatisfactionPoints) {
  mount(reply_);
  // The total is compared with this starting value throughout: one above it after the thumbs up,
  // two above after taking it back, one below after the thumbs down.
  const auto startPoints = userManager_->userSatisfactionPoints;
  app_.tap(*byLabel("Thumbs up"));
  settle();
  app_.advance(1.0);  // the thumbs down fades out
  // A single press is recorded twice, once for each set of destinations, so 2 here does not mean
  // two presses.
  EXPECT_EQ(eventNames("chat_positive_feedback_pressed").size(), 2u) << "two destinations sets";
  EXPECT_EQ(userManager_->userSatisfactionPoints, startPoints + 1);
  EXPECT_EQ(byLabel("Thumbs down"), nullptr) << "hidden while up";
  app_.tap(*byLabel("Thumbs up"));
  settle();
  EXPECT_EQ(eventNames("chat_positive_feedback_pressed").size(), 2u) << "taking it back records nothing";
  EXPECT_EQ(userManager_->userSatisfactionPoints, startPoints + 2);

  // Found by its type, since the thumbs down opens a menu and is built as a menu button.
  ui::View* down = app_.find(ui::byType("MenuButton"));
  ASSERT_NE(down, nullptr);
  app_.tap(*down);
  settle();
  app_.advance(1.0);
  ASSERT_TRUE(system().menuOpen);
  // From two points above the start to one below it: this press takes off three.
  EXPECT_EQ(userManager_->userSatisfactionPoints, startPoints - 1);
  EXPECT_EQ(byLabel("Thumbs up"), nullptr);
  ASSERT_TRUE(system().chooseMenuAction("Tell us more"));
  settle();
  ASSERT_EQ(eventNames("chat_negative_feedback_pressed").size(), 2u);
  EXPECT_EQ(chatHost_.events.back().properties["negative_feedback_category"], "Tell us more");
  // The event carries the user's question, not the reply, so it must match the text sent in SetUp.
  EXPECT_EQ(chatHost_.events.back().properties["user_message"], "Tell me about mountain passes");
  ASSERT_FALSE(system().alerts.empty());
  // The recorder addresses alerts by index. Typing and confirming must go to the same one, so the
  // index is kept.
  const std::size_t alert = system().alerts.size() - 1;
  EXPECT_EQ(system().alerts[alert].title, "What can Zorb do better?");
  ASSERT_TRUE(system().typeInAlert(alert, 0, "Too short"));
  ASSERT_TRUE(system().chooseAlertAction(alert, "Ok"));
  settle();
  ASSERT_EQ(eventNames("chat_negative_feedback_tell_us_more").size(), 1u);
  EXPECT_EQ(chatHost_.events.back().properties["negative_feedback_message"], "Too short");
}

// The reply view following a turn of the development backend through its
// states: loading, text streaming in, finished with the action bar.
TEST_F(ReplyActionsTest, TheReplyViewGoesFromLoadingToContentToTheActionBarWithItsHaptics) {
  bool haptics = true;
  services_->hapticFeedbackMessageStartAndCompletion = [&] { return haptics; };
  models::Message loading = reply_;
  // Built from the finished reply with its text removed, so the later steps can put that same text
  // back.
  loading.state = models::Message::State::loading();
  loading.message.clear();
  loading.isHydrated = true;
  messageModel_ = ZorbMessageViewModel::create(loading);
  app_.setRoot(ZorbMessageView(selected(), reply_.localID).environmentObject(messageModel_).environmentObject(services_));
  settle();
  EXPECT_NE(byLabel("Loading"), nullptr);
  EXPECT_EQ(app_.find(ui::byId("ReplyActionBar")), nullptr);

  // Copied from the loading message, so the state is still loading. The twelve characters of text
  // alone have to replace the loading view.
  models::Message streaming = loading;
  streaming.message = reply_.message.substr(0, 12);
  messageModel_->messageUpdate.send(streaming);
  // The first words: a heavy tap, then a light one every 60 ms, three times.
  waitFor([&] { return system().haptics.size() >= 4; });
  EXPECT_EQ(byLabel("Loading"), nullptr);
  EXPECT_NE(byLabel("Message from zorb"), nullptr) << "the text shows";
  EXPECT_EQ(app_.find(ui::byId("ReplyActionBar")), nullptr) << "no bar while streaming";
  EXPECT_EQ(system().haptics, (std::vector<ui::HapticKind>{ui::HapticKind::impactHeavy, ui::HapticKind::impactLight,
                                                           ui::HapticKind::impactLight, ui::HapticKind::impactLight}));

  models::Message done = reply_;
  done.isHydrated = true;
  messageModel_->messageUpdate.send(done);
  settle();
  waitFor([&] { return app_.find(ui::byId("ReplyActionBar")) != nullptr; });
  EXPECT_NE(byLabel("Copy"), nullptr);
  // The fifth haptic comes after a delay, so the bar being there does not mean that it has played.
  // The exact count afterwards rules out a second run of the opening taps.
  waitFor([&] { return system().haptics.size() >= 5; });
  EXPECT_EQ(system().haptics.back(), ui::HapticKind::notificationSuccess) << "0.3 s after finishing";
  EXPECT_EQ(system().haptics.size(), 5u);
}

// The sheet's loads on conversations of this user that the server knows.
TEST_F(ReplyActionsTest, TheSheetShowsTheServersReferencesWithTheirTitlesAndForgets) {
  const std::string first = *selected().conversationID;
  const std::string other = createServerConversation();
  runTurn(other, "Plan a picnic");
  // None of the three has its metadata. The server does not know the first, so it drops out, and
  // the other two keep the order given here.
  std::vector<MemoryReference> input{{{"unknown-conversation", "Gone"}, std::nullopt},
                                     {{other, "Picnic"}, std::nullopt},
                                     {{first, "Passes"}, std::nullopt}};
  auto model = std::make_shared<MemoryReferencesModel>(services_, input, first, reply_.responseID);
  model->loadReferences();
  runUntil([&] { return model->loaded(); });
  ASSERT_EQ(model->memoryReferences().size(), 2u) << "exactly what the server returned";
  EXPECT_EQ(model->memoryReferences()[0].id(), other);
  EXPECT_TRUE(model->memoryReferences()[0].conversation);
  EXPECT_TRUE(model->memoryReferences()[1].conversation);
  EXPECT_FALSE(model->loadError());

  std::optional<std::string> failure;
  model->forgetReference(model->memoryReferences()[0], [&](const std::string& m) { failure = m; });
  // Checked before the loop is served again: the row goes at once, ahead of the server's answer.
  ASSERT_EQ(model->memoryReferences().size(), 1u);
  ASSERT_EQ(eventNames("forget_memory_pressed").size(), 1u);
  EXPECT_EQ(chatHost_.events.back().properties["memoryConversationID"], other);
  // The server forgets it once its call is through: the sheet loaded again
  // then shows the other reference alone.
  std::shared_ptr<MemoryReferencesModel> again;
  // A finished load that still lists both references came too early, so it is replaced by a new
  // model and asked again. One that is still loading is left to finish, which keeps a single
  // request under way at a time.
  runUntil([&] {
    if (again && again->loaded() && again->memoryReferences().size() == 1) return true;
    if (!again || again->loaded()) {
      again = std::make_shared<MemoryReferencesModel>(services_, input, first, reply_.responseID);
      again->loadReferences();
    }
    return false;
  });
  // Looked at only after the server has dropped the reference, when a failure of the call would
  // have been reported.
  EXPECT_FALSE(failure);
  ASSERT_EQ(again->memoryReferences().size(), 1u) << "the server forgot it";
  EXPECT_EQ(again->memoryReferences()[0].id(), first);
}

TEST_F(ReplyActionsTest, AnImageTheReplyLeavesUnfinishedIsVeiledOnceTheReplyEnds) {
  send("halfdrawn lighthouse");
  const models::Message r = last();
  ASSERT_TRUE(r.state.is(models::Message::State::Case::finished));
  ASSERT_EQ(r.generatedImages.size(), 1u);
  ASSERT_TRUE(r.generatedImages[0].progress);
  // Progress below 1 on a finished reply is what makes the image count as abandoned. The same
  // image under a streaming state may still be completed and stays unveiled.
  EXPECT_LT(*r.generatedImages[0].progress, 1.0);
  EXPECT_TRUE(isVeiled(r.generatedImages[0], r.state));
  EXPECT_FALSE(isVeiled(r.generatedImages[0], models::Message::State::inProgress())) << "not while it streams";
}

// A memory turn's references, as the server streamed them, load in the
// sheet; forgetting one the server fails on puts its row back.
TEST_F(ReplyActionsTest, AMemoryTurnsSheetLoadsItsReferencesAndAFailedForgetRestoresTheRow) {
  const std::string first = *selected().conversationID;
  send("memoryrefs about passes");
  const models::Message memoryReply = last();
  ASSERT_EQ(memoryReply.memoryReferences.size(), 1u) << "this user's only conversation";
  EXPECT_EQ(memoryReply.memoryReferences[0].conversationID, first);
  std::vector<MemoryReference> input;
  // The metadata is left out, so the load has to fetch it and the check on `conversation` below
  // means something.
  for (const auto& raw : memoryReply.memoryReferences) input.push_back({raw, std::nullopt});
  auto model = std::make_shared<MemoryReferencesModel>(services_, input, first, memoryReply.responseID);
  model->loadReferences();
  runUntil([&] { return model->loaded(); });
  ASSERT_EQ(model->memoryReferences().size(), 1u);
  ASSERT_TRUE(model->memoryReferences()[0].conversation) << "GetConversation found it";

  // The marker in the title makes the development backend fail the call that forgets this
  // conversation. It is set after the references have loaded, so the load itself is not disturbed.
  ASSERT_TRUE(complete(backend()->conversations().updateConversation(first, std::string("Passes [fault:status:14:Memory is busy]"))).ok());
  std::optional<std::string> failure;
  model->forgetReference(model->memoryReferences()[0], [&](const std::string& m) { failure = m; });
  EXPECT_TRUE(model->memoryReferences().empty()) << "gone at once";
  // The refusal needs a round trip. Between the two size checks the list is empty, then holds the
  // row again.
  runUntil([&] { return failure.has_value(); });
  EXPECT_EQ(model->memoryReferences().size(), 1u) << "back after the failure";
  const auto paths = server_.receivedPaths();
  // Shows that the request did reach the server, so the failure is the server's and not one raised
  // before sending.
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/zorb_api.Chat/DeleteMemory"), paths.end());
}

TEST_F(ReplyActionsTest, ARefusedForgetPutsTheRowBackAndSaysWhy) {
  // The metadata is present, though empty, and that is enough for the reference to count as
  // loaded.
  std::vector<MemoryReference> input{{{"not-mine", "Somebody's"}, models::ConversationMetadata{}}};
  auto model = std::make_shared<MemoryReferencesModel>(services_, input, std::nullopt, std::nullopt);
  model->loadReferences();
  EXPECT_TRUE(model->loaded()) << "loaded references need no request";
  std::optional<std::string> failure;
  // The model was loaded without asking the server, so the refusal for this id first shows up
  // here.
  model->forgetReference(input[0], [&](const std::string& m) { failure = m; });
  EXPECT_TRUE(model->memoryReferences().empty());
  // The model was made without a conversation id, and the event records that as an empty string
  // rather than leaving the property out.
  EXPECT_EQ(chatHost_.events.back().properties["insideConversationID"], "");
  runUntil([&] { return failure.has_value(); });
  EXPECT_EQ(model->memoryReferences().size(), 1u);
  EXPECT_TRUE(chatHost_.anyLineContains("Could not forget memory: "));
}

TEST_F(ReplyActionsTest, ARepeatedReferenceGetsItsMetadataOnceAndIsForgottenWhole) {
  const std::string first = *selected().conversationID;
  // One conversation id under two different titles: identity goes by the id alone.
  std::vector<MemoryReference> input{{{first, "One"}, std::nullopt}, {{first, "Two"}, std::nullopt}};
  auto model = std::make_shared<MemoryReferencesModel>(services_, input, first, std::nullopt);
  model->loadReferences();
  runUntil([&] { return model->loaded(); });
  ASSERT_EQ(model->memoryReferences().size(), 2u);
  EXPECT_TRUE(model->memoryReferences()[0].conversation);
  EXPECT_FALSE(model->memoryReferences()[1].conversation) << "the metadata goes to the first only";
  // Forgetting the second row removes the first as well, because both have the same id.
  model->forgetReference(model->memoryReferences()[1], nullptr);
  EXPECT_TRUE(model->memoryReferences().empty());
}

TEST_F(ReplyActionsTest, AnEmptyInputLoadsAtOnceWithoutARequest) {
  // The vector's type is spelled out because make_shared cannot deduce it from a bare pair of
  // braces.
  auto model = std::make_shared<MemoryReferencesModel>(services_, std::vector<MemoryReference>{}, std::nullopt, std::nullopt);
  model->loadReferences();
  // The loop is not served between the call and this check, so the load must finish inside
  // loadReferences.
  EXPECT_TRUE(model->loaded());
  EXPECT_TRUE(model->memoryReferences().empty());
  EXPECT_FALSE(model->loadError());
}

// On a phone the long title and its badge stay clear of the close button.
TEST(MemoryReferencesSheetTest, TheTitleKeepsClearOfTheCloseButton) {
  // Measures with real fonts, as the result depends on how wide the title really is. The app gets
  // a plain pointer to the measurer, so this owner is declared before the app and outlives it.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());
  ui::TestAppOptions options;
  options.measurer = fonts->get();
  ui::TestApp app(options);
  app.setRoot(MemoryReferencesSheet({}, std::nullopt, std::nullopt));
  app.advance(0.5);
  const ui::View* badge = app.find(ui::byText("beta"));
  const ui::View* close = app.find(ui::byAccessibilityLabel("Close"));
  // Both views are dereferenced below, so the test stops here if either is missing.
  ASSERT_TRUE(badge && close);
  // The badge's capsule reaches 6 points past its text.
  EXPECT_LE(app.frameInWindow(*badge).maxX() + 6, app.frameInWindow(*close).minX())
      << app.frameInWindow(*badge).maxX() << " " << app.frameInWindow(*close).minX();
}

}  // namespace
}  // namespace zorb::conversation::reply
