/*
 * Drives InputBarSending through presses, Return and typed text, and checks what reaches the
 * composer, the conversation and the recorded side effects. Text goes into the shared composer, a
 * press or Return asks the sending object to act, and the test then runs the loop until the
 * selected conversation has the expected user turns. Logs, events and haptics are captured by
 * callbacks into fixture fields, and the sidebar state is read from one. A send may be held back
 * by missing credentials or an open age check, so several tests check the wait itself and how it
 * ends.
 */
#include "app/input/input_bar_sending.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/chat/chat_view_model_fixture.h"

namespace zorb::input {
namespace {

using Haptic = InputBarSending::Haptic;
using models::MessageAttachment;
using models::MessageAttachmentSource;
using State = models::Message::State::Case;

// One table of the button's mode over the bar's state.
TEST(SendButtonModeTest, TheModeFollowsItsOrderOfPrecedence) {
  // The first row sets all four flags and each later row drops the one that won before, so every
  // step shows which flag comes next: credentials, generating, transcribing, content, and finally
  // the empty mode.
  static const struct {
    SendButtonState state;
    SendButtonMode mode;
  } cases[] = {
      {{.isWaitingForCredentials = true, .isGenerating = true, .isTranscribing = true, .hasContent = true},
       SendButtonMode::loadingCredentials},
      {{.isGenerating = true, .isTranscribing = true, .hasContent = true}, SendButtonMode::stop},
      {{.isTranscribing = true, .hasContent = true}, SendButtonMode::transcribing},
      {{.hasContent = true}, SendButtonMode::send},
      {{}, SendButtonMode::empty},
  };
  for (const auto& c : cases) EXPECT_EQ(sendButtonMode(c.state), c.mode) << rawValue(c.mode);
}

// The bar's sending against the real chat view model, conversation store and
// development backend.
class InputBarSendingTest : public chat::testing::ChatViewModelFixture {
 protected:
  // The base set-up has to run first, because makeSending passes on inherited members such as vm_,
  // composer_ and model_.
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    sending_ = makeSending();
  }
  void TearDown() override {
    // The sending object is released before the base class takes down the objects it was built on.
    sending_.reset();
    ChatViewModelFixture::TearDown();
  }
  // The callbacks capture the fixture, so bars made by one test share its logs, events and
  // haptics, as well as its composer. sidebar_ is read when the bar asks for it, so a test can
  // change the page after creating the bar.
  std::shared_ptr<InputBarSending> makeSending(InputBarVariant variant = InputBarVariant::main) {
    return InputBarSending::create({.loop = loop_,
                                    .clock = runtime::RealClock::shared(),
                                    .chatViewModel = vm_,
                                    .compositionManager = composer_,
                                    .userManager = userManager_,
                                    .session = model_,
                                    .log = [this](std::string_view l, telemetry::LogLevel) { logs_.emplace_back(l); },
                                    .logEvent = [this](const std::string& e) { events_.push_back(e); },
                                    .playHaptic = [this](Haptic h) { haptics_.push_back(h); },
                                    .sidebarLayout = [this] { return sidebar_; },
                                    .ageCheckOptions = {},
                                    .variant = variant});
  }

  // Sends the whole text as the field's new value, so a second call replaces what was typed before
  // instead of adding to it.
  void type(const std::string& text) { composer_->resizableTextFieldModel().currentText.send(text); }
  // Counts only the user's messages in the selected conversation; replies are left out, so one
  // question with its answer is one turn.
  std::size_t userTurns() {
    std::size_t n = 0;
    for (const auto& m : selected().messages) n += m.sender == models::Sender::user ? 1 : 0;
    return n;
  }
  // Waits until the selected conversation has `n` user turns and no task.
  void waitForTurns(std::size_t n) {
    runUntil([&] {
      // The id is looked up again on each check, so the wait follows a change of the selected
      // conversation. The count must match exactly: a surplus turn already there keeps the
      // condition false.
      const auto id = store_->list().selectedConversationLocalID().value();
      return userTurns() == n && noTaskFor(id) && !sending_->isGenerating();
    });
  }
  static MessageAttachment templateTile(const char* id) {
    MessageAttachment a;
    a.localID = id;
    a.source = MessageAttachmentSource::templateTile(MessageAttachmentSource::TemplateKind::camera);
    return a;
  }

  std::shared_ptr<InputBarSending> sending_;
  std::vector<std::string> logs_;
  std::vector<std::string> events_;
  std::vector<Haptic> haptics_;
  chat::SidebarLayout sidebar_ = chat::SidebarLayout::none;
};

TEST_F(InputBarSendingTest, TypeAndSendHandsACopyOverAndEmptiesTheComposer) {
  int willSend = 0;
  auto sub = vm_->willSendComposition().sink([&](std::monostate) { ++willSend; });
  std::vector<bool> focus;
  auto focusSub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focus.push_back(f); });
  // Needed for the event expected below, which records a press made while typeaheads are showing.
  sending_->setShowTypeaheads(true);
  type("Hello there");
  EXPECT_EQ(sending_->sendButtonMode(), SendButtonMode::send);
  // The id is kept to show that the press puts a new composition in place, and doesn't just blank
  // the text of the old one.
  const auto idBefore = composer_->composition().id;
  sending_->buttonPressed();
  EXPECT_TRUE(composer_->composition().text.empty());
  EXPECT_NE(composer_->composition().id, idBefore);
  EXPECT_EQ(willSend, 1);
  // One false on becomeFirstResponder: the press gives up the text field's focus, and does so
  // once.
  EXPECT_EQ(focus, std::vector<bool>{false});
  EXPECT_EQ(haptics_, std::vector<Haptic>{Haptic::lightImpact});
  EXPECT_EQ(events_, std::vector<std::string>{"send_button_pressed_when_typeaheads_shown"});
  EXPECT_EQ(logs_.front(), "Send pressed - normal");
  // Typing into the emptied composer does not change what is sent.
  type("something else");
  waitForTurns(1);
  EXPECT_EQ(selected().messages.front().message, "Hello there");
  EXPECT_TRUE(lastIs(State::finished));
}

TEST_F(InputBarSendingTest, HapticsFollowTheSettingAndEmptyCompositionsSendNothing) {
  userManager_->hapticFeedbackGeneral = false;
  // Spaces and a line break don't count as content, so the mode is empty and the first press must
  // send nothing. The later wait for exactly one turn would not be met if it had sent a turn of
  // its own.
  type("   \n ");
  EXPECT_EQ(sending_->sendButtonMode(), SendButtonMode::empty);
  sending_->buttonPressed();
  type("Quiet please");
  sending_->buttonPressed();
  waitForTurns(1);
  EXPECT_TRUE(haptics_.empty());
}

TEST_F(InputBarSendingTest, TheButtonIsTheStopSquareWhileAReplyStreamsAndStopCancelsIt) {
  userManager_->hapticFeedbackGeneral = false;
  type("Please write a long answer about the habits of the red fox in winter and in summer and at night");
  sending_->buttonPressed();
  // Waits for a reply that already has some text, so that the stop cuts off a message in progress
  // and not a request that has yet to answer.
  runUntil([&] { return sending_->isGenerating() && !last().message.empty() && last().sender == models::Sender::zorb; });
  // New text is typed during the reply to show that stop outranks send while something is being
  // generated.
  type("next question");
  EXPECT_EQ(sending_->sendButtonMode(), SendButtonMode::stop);
  sending_->buttonPressed();
  const auto localID = selected().localID;
  runUntil([&] { return noTaskFor(localID) && !sending_->isGenerating(); });
  EXPECT_TRUE(last().state.is(State::cancelled));
  EXPECT_EQ(haptics_, std::vector<Haptic>{Haptic::successNotification});  // whatever the setting
  // Stopping leaves the draft alone, so once nothing is generating the mode falls back to send for
  // the text still in the field.
  EXPECT_EQ(composer_->composition().text, "next question");
  EXPECT_EQ(sending_->sendButtonMode(), SendButtonMode::send);
}

TEST_F(InputBarSendingTest, ShortcutTilesAloneGrowAndAreDroppedWhenSomethingRealIsAttached) {
  // The composition holds nothing but a shortcut tile. Pressing send then widens the tile and
  // keeps both tile and text, although there is text that could have gone out.
  composer_->changeComposition([](models::Composition& c) { c.attachments = {templateTile("camera")}; });
  type("Look at this");
  sending_->buttonPressed();
  ASSERT_EQ(composer_->composition().attachments.size(), 1u);
  EXPECT_TRUE(composer_->composition().attachments[0].isExpandedHorizontally);
  EXPECT_EQ(composer_->composition().text, "Look at this");
  EXPECT_EQ(userTurns(), 0u);

  // A real file joins the tile: the tile goes and the text is sent with it.
  MessageAttachment file;
  file.localID = "notes";
  // The file is added next to the tile, so the composition has two attachments at the press. The
  // sent message is expected to have one, the file.
  composer_->changeComposition([&](models::Composition& c) { c.attachments.push_back(file); });
  sending_->buttonPressed();
  EXPECT_TRUE(composer_->composition().attachments.empty());
  // Only the user's turn matters here, so the test doesn't wait for the reply to finish.
  runUntil([&] { return userTurns() == 1; });
  const auto user = selected().messages.front();
  ASSERT_EQ(user.messageAttachments.size(), 1u);
  EXPECT_EQ(user.messageAttachments[0].localID, "notes");
}

TEST_F(InputBarSendingTest, EditingASentMessageSendsTheEditAndClearsTheEditingId) {
  type("First question");
  sending_->buttonPressed();
  waitForTurns(1);
  const auto sentUser = selected().messages.front();
  vm_->beginEditingMessage(sentUser);
  // Lets work started by entering the edit settle before the new text is typed and sent.
  runUntil([&] { return noTaskFor(selected().localID); });
  EXPECT_EQ(composer_->editingMessageLocalID().value(), sentUser.localID);
  type("First question, edited");
  sending_->buttonPressed();
  // The editing id is cleared by the press itself, before the loop runs, so the next send cannot
  // be taken for another edit.
  EXPECT_FALSE(composer_->editingMessageLocalID().value());
  EXPECT_TRUE(composer_->composition().text.empty());
  // The reply to the first question may still count as finished, so that state alone could end the
  // wait too early. The changed text of the first message shows that the edit replaced it and was
  // not added as a new turn.
  runUntil([&] { return lastIs(State::finished) && selected().messages.front().message == "First question, edited"; });
}

TEST_F(InputBarSendingTest, ReturnSendsUnlessASidebarCoversTheChat) {
  type("Sent by Return");
  // With the left sidebar open Return is ignored and the text stays. The same text then goes out
  // once the sidebar is closed.
  sidebar_ = chat::SidebarLayout::left;
  sending_->returnPressed();
  EXPECT_EQ(composer_->composition().text, "Sent by Return");
  sidebar_ = chat::SidebarLayout::none;
  // This goes through the text field's own signal instead of returnPressed, so it also checks that
  // the bar listens to it. Reaching exactly one turn shows that the earlier Return sent nothing.
  composer_->resizableTextFieldModel().hardwareKeyboardReturned.send(0);  // the hardware Return
  waitForTurns(1);
}

// Every send path checks canSend: the button, Return, and the send resumed
// when credentials arrive.
TEST_F(InputBarSendingTest, AFailedUploadOrAnOverlongTextBlocksEverySendPath) {
  // The limit is inclusive: a text of kMaxInputLength characters can be sent, one more cannot. The
  // failed upload uses a short text so that length plays no part in that row.
  static const struct {
    const char* name;
    bool failedAttachment;
    std::size_t length;
    bool sendable;
  } cases[] = {{"failed upload", true, 5, false},
               {"exactly the limit", false, CompositionManager::kMaxInputLength, true},
               {"one past the limit", false, CompositionManager::kMaxInputLength + 1, false}};
  for (const auto& c : cases) {
    // Clears the text and the broken attachment of the row before, which would otherwise decide
    // this row's result too.
    composer_->resetComposition();
    type(std::string(c.length, 'x'));
    if (c.failedAttachment) {
      MessageAttachment broken;
      broken.localID = "broken";
      broken.hasError = true;
      composer_->changeComposition([&](models::Composition& comp) { comp.attachments = {broken}; });
    }
    EXPECT_EQ(sending_->canSend(), c.sendable) << c.name;
    // The sendable row stops at canSend. Pressing the button there would really send, and the
    // final check expects no user turns.
    if (c.sendable) continue;
    // A send gives the composer a composition with a new id, so an unchanged id after all three
    // attempts shows that none of them went through.
    const auto id = composer_->composition().id;
    sending_->buttonPressed();
    sending_->returnPressed();
    composer_->resizableTextFieldModel().hardwareKeyboardReturned.send(0);
    EXPECT_EQ(composer_->composition().id, id) << c.name;  // nothing was sent or reset
  }
  EXPECT_EQ(userTurns(), 0u);
}

TEST_F(InputBarSendingTest, AgeCheckOutcomes) {
  // The check needs someone to present it.
  std::vector<session::ShowAgeVerificationOptions> shown;
  auto presenter = model_->showAgeVerification.sink(
      [&](const std::optional<session::ShowAgeVerificationOptions>& o) { shown.push_back(*o); });
  // Captured by reference in the rule below, so setting it to true later changes the outcome
  // without installing a new rule.
  bool meets = false;
  int adopted = 0;
  userManager_->meetsMinimumAge = [&](std::int64_t) { return meets; };
  userManager_->adoptAnonymousBirthYear = [&] { ++adopted; };

  // Entered a qualifying year: sent afterwards.
  type("Question one");
  sending_->buttonPressed();
  // The press opens one check, asks once to adopt an anonymous birth year, and leaves the text in
  // place until an answer comes.
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(adopted, 1);
  EXPECT_EQ(composer_->composition().text, "Question one");
  // The rule still answers false at this point, yet 1990 releases the send, so the year entered is
  // what settles an open check.
  userManager_->birthYearEntries.send(1990);
  EXPECT_TRUE(composer_->composition().text.empty());
  waitForTurns(1);

  // Too young: nothing sent, the text stays, the wait is over.
  type("Question two");
  sending_->buttonPressed();
  // This entry does not qualify. It closes the wait like the first one did, but the text remains
  // in the composer, which is why the next steps can press again without typing.
  userManager_->birthYearEntries.send(2024);
  EXPECT_FALSE(sending_->ageVerification().isWaiting());
  EXPECT_EQ(composer_->composition().text, "Question two");

  // The check ends without an entry: the wait ends, unsent.
  sending_->buttonPressed();
  EXPECT_TRUE(sending_->ageVerification().isWaiting());
  userManager_->birthYearEntries.send(std::nullopt);
  EXPECT_FALSE(sending_->ageVerification().isWaiting());

  // A newer wait replaces an open one; only the newer send goes out.
  sending_->buttonPressed();
  sending_->buttonPressed();
  // Two presses are open but one entry arrives. The conversation must then stand at two turns,
  // Question one and Question two; if both presses had sent, Question two would be there twice.
  userManager_->birthYearEntries.send(1980);
  EXPECT_FALSE(sending_->ageVerification().isWaiting());
  waitForTurns(2);

  // Meeting the age shows no check at all.
  meets = true;
  // Drops the checks recorded by the earlier steps, so that an empty list means this press opened
  // none.
  shown.clear();
  type("Question three");
  sending_->buttonPressed();
  EXPECT_TRUE(shown.empty());
  waitForTurns(3);
}

TEST_F(InputBarSendingTest, WithoutTheShellsRuleTheBirthYearDecidesAndAnUnknownAgeMeetsNoMinimum) {
  std::vector<session::ShowAgeVerificationOptions> shown;
  auto presenter = model_->showAgeVerification.sink(
      [&](const std::optional<session::ShowAgeVerificationOptions>& o) { shown.push_back(*o); });
  // With no rule installed the decision falls to birthYear, which each row sets below.
  userManager_->meetsMinimumAge = nullptr;
  // Birth years are counted back from the current year, so the rows keep standing for ages 5 and
  // 30 in whichever year the test runs. Age 30, for instance, is thisYear - 30.
  const int thisYear =
      static_cast<int>(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())).year());
  static const struct {
    std::optional<int> age;  // none: no birth year known
    bool sent;
  } cases[] = {{std::nullopt, false}, {5, false}, {30, true}};
  std::size_t turns = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.age ? std::to_string(*c.age) : "unknown");
    userManager_->birthYear = c.age ? std::optional(thisYear - *c.age) : std::nullopt;
    shown.clear();
    type("How old am I?");
    sending_->buttonPressed();
    EXPECT_EQ(shown.empty(), c.sent) << "the check is shown to whoever does not meet the age";
    if (c.sent) {
      waitForTurns(++turns);
    } else {
      EXPECT_EQ(composer_->composition().text, "How old am I?") << "nothing sent";
      // Ends the wait this row left open, so the next row starts with no check pending.
      userManager_->birthYearEntries.send(std::nullopt);
    }
  }
}

TEST_F(InputBarSendingTest, WithNobodyToPresentTheCheckTheWaitEndsAtOnce) {
  userManager_->meetsMinimumAge = [](std::int64_t) { return false; };
  type("Anyone there?");
  sending_->buttonPressed();
  // Nothing subscribes to showAgeVerification here. The wait is already over when the press
  // returns, without running the loop, so the bar isn't left waiting for an answer that cannot
  // come.
  EXPECT_FALSE(sending_->ageVerification().isWaiting());
  EXPECT_EQ(composer_->composition().text, "Anyone there?");
}

// The companion bar's sending differences, one row per bar and page.
TEST_F(InputBarSendingTest, TheCompanionBarDiffersInItsReturnRuleKeyboardAndLogLine) {
  // Both bars send into the same companion conversation, so the differences below come from the
  // variant and the page, not from the chat.
  store_->list().selectCompanion(std::string("luna"));
  static const struct {
    InputBarVariant variant;
    chat::SidebarLayout page;
    bool returnSends;
    bool keyboardCloses;
    const char* logLine;
  } cases[] = {
      {InputBarVariant::main, chat::SidebarLayout::none, true, true, "Send pressed - normal"},
      {InputBarVariant::main, chat::SidebarLayout::companions, false, true, "Send pressed - normal"},
      {InputBarVariant::companion, chat::SidebarLayout::none, false, false, "Send pressed - companion"},
      {InputBarVariant::companion, chat::SidebarLayout::companions, true, false, "Send pressed - companion"},
  };
  std::size_t turns = 0;
  for (const auto& c : cases) {
    auto sending = makeSending(c.variant);
    sidebar_ = c.page;
    // Cleared for each row so that front() is the line written by this row's send.
    logs_.clear();
    std::vector<bool> focus;
    auto sub = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { focus.push_back(f); });
    type("Hi there " + std::to_string(turns));
    sending->returnPressed();
    // Where the rule keeps Return from sending, the button does it. Each row therefore adds
    // exactly one turn, and its log line and focus can be checked in the same way.
    if (!c.returnSends) sending->buttonPressed();
    waitForTurns(++turns);
    EXPECT_EQ(logs_.front(), c.logLine);
    // The main bar sends a single false to give up focus; the companion bar must not produce that
    // sequence.
    EXPECT_EQ(focus == std::vector<bool>{false}, c.keyboardCloses) << c.logLine;
  }
  // Return alone sent only where the rule allows it.
  sidebar_ = chat::SidebarLayout::none;
  // The loop's button press hides whether Return had already sent, so the forbidden case is
  // repeated here with Return alone and the text must stay.
  auto companion = makeSending(InputBarVariant::companion);
  type("not by Return");
  companion->returnPressed();
  EXPECT_EQ(composer_->composition().text, "not by Return");
}

class InputBarSendingBeforeCredentialsTest : public InputBarSendingTest {
 protected:
  // Starts the fixture without credentials, so a test decides when they arrive.
  bool signsInAtStart() const override { return false; }
};

TEST_F(InputBarSendingBeforeCredentialsTest, ASendBeforeCredentialsShowsTheSpinnerAndCompletesByItself) {
  type("Early bird");
  sending_->buttonPressed();
  // The press is remembered instead of refused: the bar waits and the mode shows loading until
  // credentials are set up.
  EXPECT_TRUE(sending_->isWaitingForCredentials());
  EXPECT_EQ(sending_->sendButtonMode(), SendButtonMode::loadingCredentials);
  (void)complete(model_->setUpAuthlessCredentials());
  EXPECT_FALSE(sending_->isWaitingForCredentials());
  // There is no second press, so this turn can only come from the send that was held.
  waitForTurns(1);
  EXPECT_EQ(selected().messages.front().message, "Early bird");
}

TEST_F(InputBarSendingBeforeCredentialsTest, CredentialsArrivingForAnUnsendableCompositionSendNothing) {
  type("Early bird with a broken file");
  sending_->sendPressed(SendButtonMode::send);  // the press came before the upload failed
  MessageAttachment broken;
  broken.localID = "broken";
  broken.hasError = true;
  // The broken attachment is added while the send is waiting, so sendability has to be judged
  // again when credentials arrive. The wait still ends, but the draft is kept.
  composer_->changeComposition([&](models::Composition& c) { c.attachments = {broken}; });
  (void)complete(model_->setUpAuthlessCredentials());
  EXPECT_FALSE(sending_->isWaitingForCredentials());
  // An absence cannot be waited for, so the loop is served for a short while to give a mistaken
  // send time to show up.
  serve(std::chrono::milliseconds(50));
  EXPECT_EQ(userTurns(), 0u);
  EXPECT_EQ(composer_->composition().text, "Early bird with a broken file");
}

}  // namespace
}  // namespace zorb::input
