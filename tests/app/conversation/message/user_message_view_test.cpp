// The user's rows in the declarative transcript against a real chat view
// model and conversation store on the development backend: a sent prompt
// as a bubble, its menu (Copy, Select, Edit), the select sheet, an edit
// giving two versions and the switcher stepping between them, and the
// placeholder reporting its frame to the hydration manager.
#include "app/conversation/message/user_message_view.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/hydration_manager.h"
#include "app/conversation/message/message_services.h"
#include "app/conversation/message/message_view.h"
#include "app/conversation/message/zorb_message_view_model.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation::message {
namespace {

using namespace ui::nodes;

// Joins two things that move separately: the chat side, driven by the base fixture's serve and
// runUntil, and the mounted views, driven by app_.advance. A change made in the store shows in a
// row after both have moved, which settle() and waitFor() take care of.
class UserMessageViewTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    // The base runs first, because vm_ is its member and is handed to the services on the next
    // line.
    ChatViewModelFixture::SetUp();
    services_->chat = vm_;
    services_->mainScreen = mainScreen_;
    // Replies are drawn as a plain text with a fixed identifier, so these tests can find a reply's
    // row without depending on how real replies look.
    services_->replyView = [](const models::Conversation&, const std::string& id) {
      return Text("reply " + id).accessibilityIdentifier("reply");
    };
  }
  // The selected conversation's shown messages as the transcript lays them out.
  void mountTranscript() {
    // The rows are built from the conversation as it stands now. Sends and edits that decide which
    // rows exist must therefore come before this call.
    const models::Conversation c = selected();
    std::vector<ui::Node> children;
    for (const auto& m : c.messages) children.push_back(rows_.row({c, m, 0.1}));
    app_.setRoot(VStack({.spacing = 0}, std::move(children)).environmentObject(services_));
    settle();
  }
  // Serves the chat side first and the views second, so that what was delivered is laid out by the
  // time this returns.
  void settle() {
    serve(std::chrono::milliseconds(50));
    app_.advance(0.6);
  }
  // Moves the views on by 10 ms before each check, so a condition about what is on screen can come
  // true as well as one about the store.
  void waitFor(const std::function<bool()>& done) {
    runUntil([&] {
      app_.advance(0.01);
      return done();
    });
  }
  ui::SystemRecorder& system() { return app_.window().system(); }
  // Reads the menu recorded last, so one must have been opened before; calling back() on an empty
  // list is undefined.
  std::vector<std::string> menuTitles() {
    std::vector<std::string> titles;
    for (const auto& e : system().menus.back()->children) titles.push_back(std::get<ui::MenuAction>(e).title);
    return titles;
  }
  std::vector<std::string> openBubbleMenu() {
    app_.longPress(*app_.find(ui::byId("userMessage.bubble")));
    EXPECT_TRUE(system().menuOpen);
    return menuTitles();
  }

  ui::TestApp app_;
  std::shared_ptr<MessageServices> services_ = std::make_shared<MessageServices>();
  // Shared with the services, so a test can switch voice mode under rows that are already mounted.
  std::shared_ptr<MainScreenModel> mainScreen_ = std::make_shared<MainScreenModel>();
  MessageRows rows_;
};

TEST_F(UserMessageViewTest, ASentPromptShowsTrimmedInABubbleOnTheTrailingSide) {
  send("  \n Hello **world** \n");
  mountTranscript();
  ui::View* bubble = app_.find(ui::byId("userMessage.bubble"));
  ASSERT_NE(bubble, nullptr);
  // Three forms of one prompt are told apart here: the sent text with its outer spaces and line
  // breaks, the shown "Hello world", and the accessibility label, which is trimmed but keeps its
  // asterisks.
  EXPECT_NE(app_.find(ui::byText("Hello world")), nullptr) << "inline markdown is formatted, the markers hidden";
  EXPECT_NE(app_.find(ui::byAccessibilityLabel("Hello **world**")), nullptr) << "the label is the trimmed text";
  const ui::Rect frame = app_.frameInWindow(*bubble);
  // The window is 390 points wide, so the bubble has to end at 374, give or take half a point.
  EXPECT_NEAR(frame.maxX(), 390 - 16, 0.5) << "16 points from the trailing edge";
  EXPECT_GT(frame.minX(), 30);
  EXPECT_NE(app_.find(ui::byId("reply")), nullptr) << "the reply's row uses the reply view";
}

TEST_F(UserMessageViewTest, ALongPromptWrapsWithinTheRowInsets) {
  // The first word is 600 letters long and cannot fit on a line, so the text has to break inside a
  // word and not just at the space.
  send(std::string(600, 'w') + " " + std::string(40, 'x'));
  mountTranscript();
  const ui::Rect frame = app_.frameInWindow(*app_.find(ui::byId("userMessage.bubble")));
  // The 46 points are 30 on the leading side and 16 on the trailing side, which leaves at most 344
  // for the bubble. The next check asks for more than 324, so it must come close to that limit.
  EXPECT_GE(frame.minX(), 30 - 0.5) << "never wider than the row less 46 points";
  EXPECT_GT(frame.width(), 390 - 46 - 20) << "a long text fills the row";
  EXPECT_NEAR(frame.maxX(), 390 - 16, 0.5);
}

TEST_F(UserMessageViewTest, MenuOffersEditOnlyOutsideVoiceModeAndCopiesTheTrimmedText) {
  send("  spaced out  ");
  mountTranscript();
  EXPECT_EQ(openBubbleMenu(), (std::vector<std::string>{"Copy", "Select", "Edit"}));
  ASSERT_TRUE(system().chooseMenuAction("Copy"));
  EXPECT_EQ(system().pasteboard.string(), "spaced out");

  // The value changes without mounting again, so the row already on screen has to follow it.
  // Sending false below checks that Edit comes back too.
  mainScreen_->isVoicePresented->send(true);
  settle();
  EXPECT_EQ(openBubbleMenu(), (std::vector<std::string>{"Copy", "Select"}));
  mainScreen_->isVoicePresented->send(false);
  settle();
  EXPECT_EQ(openBubbleMenu(), (std::vector<std::string>{"Copy", "Select", "Edit"}));
}

TEST_F(UserMessageViewTest, SelectOpensTheSheetWithTheWholeUntrimmedText) {
  send("  keep *these* spaces  ");
  mountTranscript();
  openBubbleMenu();
  ASSERT_TRUE(system().chooseMenuAction("Select"));
  // The sheet opens after the choice, so the views need time before its title can be found.
  settle();
  ASSERT_NE(app_.find(ui::byText("Select Text")), nullptr);
  app_.tap(*app_.find(ui::byId("selectView.copy")));
  // The two spaces on either side and the asterisks are gone from the copy because the sheet
  // copies its rendered text, not the typed one.
  EXPECT_EQ(system().pasteboard.string(), "keep these spaces") << "rendered from markdown";
}

// Goes the whole way from the row's menu through the chat view model to the composer, whose text
// is the proof.
TEST_F(UserMessageViewTest, EditPutsTheMessageBackIntoTheComposer) {
  send("Fix this prompt");
  mountTranscript();
  openBubbleMenu();
  ASSERT_TRUE(system().chooseMenuAction("Edit"));
  settle();
  EXPECT_EQ(composer_->composition().text, "Fix this prompt");
}

TEST_F(UserMessageViewTest, ASharedConversationNeverOffersEdit) {
  send("Shared prompt");
  const auto id = selected().localID;
  // Shared before mounting, so that the rows are built from the changed conversation. Copy and
  // Select do not change the message and remain.
  store_->list().applyConversationChange(id, [](models::Conversation& c) { c.shareLinkID = "share-1"; });
  mountTranscript();
  EXPECT_EQ(openBubbleMenu(), (std::vector<std::string>{"Copy", "Select"}));
}

TEST_F(UserMessageViewTest, AnEditGivesTwoVersionsAndTheSwitcherStepsBetweenThem) {
  send("First wording");
  const models::Conversation before = selected();
  // An edit makes a new message with an id of its own. The first id is kept to tell the two
  // versions apart.
  const std::string original = before.messages.front().localID;
  models::Composition composition;
  composition.text = "Second wording";
  complete(vm_->editMessage(composition, original));
  // All three conditions are needed. Two messages could just as well be the first prompt and its
  // reply, and a changed front message may come before its reply is finished.
  runUntil([&] { return noTaskFor(before.localID) && selected().messages.size() == 2 && selected().messages[0].localID != original; });
  mountTranscript();
  ASSERT_NE(app_.find(ui::byId("MessageSiblingSwitcher")), nullptr);
  EXPECT_NE(app_.find(ui::byText("Second wording")), nullptr);

  std::vector<std::string> trails;
  // Subscribed after the edit is done, so the list records the switch alone. The subscription is
  // kept in a variable so that it lasts until the end of the test.
  auto trialSub = store_->channels().selectedConversationTrialChanged().sink([&](const std::string& id) { trails.push_back(id); });
  std::vector<std::string> announced;
  auto selectedSub = store_->list().selectedConversationChanged().sink(
      [&](const models::Conversation& c) { announced.push_back(c.messages.front().message); });
  app_.tap(*app_.find(ui::byId("MessageSiblingSwitcher.back")));
  waitFor([&] { return selected().messages.front().localID == original; });
  // One step back announces one change of version.
  EXPECT_EQ(trails.size(), 1u);
  EXPECT_EQ(selected().messages.size(), 2u) << "the first version with its newest reply";
  ASSERT_FALSE(announced.empty());
  // An edit of the second version made just before the tap may still be in
  // the store's 0.1 s throttle: delivered after the switch, it too announces
  // the conversation as it is now.
  serve(std::chrono::milliseconds(150));
  EXPECT_EQ(announced.back(), "First wording");
}

TEST_F(UserMessageViewTest, APlaceholderReportsItsFrameAndIsReplacedWhenHydrated) {
  send("Loaded later");
  models::Message placeholder = selected().messages.front();
  placeholder.isHydrated = false;
  // The model is made by hand and not by a row, which lets the test send the hydrated version
  // itself further down.
  auto model = ZorbMessageViewModel::create(placeholder);
  // The clear block puts the row at a known height, 100 points down. The stack carries the scroll
  // content's coordinate space, so the reported frame is measured from the stack's top: 100 plus
  // 16 of padding gives 116.
  app_.setRoot(VStack({.spacing = 0}, {ColorNode(ui::Color::clear()).frame(std::nullopt, 100),
                       UserMessageView(selected()).environmentObject(model)})
                   .coordinateSpace(vm_->zorbScrollViewModel()->options.contentCoordinateSpaceIdentifier)
                   .environmentObject(services_));
  settle();
  EXPECT_NE(app_.find(ui::byId("userMessage.placeholder")), nullptr);
  EXPECT_EQ(app_.find(ui::byId("userMessage.bubble")), nullptr);
  const auto& frames = vm_->hydrationManager()->placeholderMessageIDToFrame;
  ASSERT_TRUE(frames.contains(placeholder.localID));
  EXPECT_NEAR(frames.at(placeholder.localID).minY(), 100 + 16, 0.5) << "the row's top padding, measured in the content";
  EXPECT_GE(frames.at(placeholder.localID).height(), 20 + 20) << "the extra 20 points on top are included";

  placeholder.isHydrated = true;
  // The same message, now hydrated, goes through the model. The mounted view must swap the
  // placeholder for the bubble without being mounted again.
  model->messageUpdate.send(placeholder);
  settle();
  EXPECT_EQ(app_.find(ui::byId("userMessage.placeholder")), nullptr);
  EXPECT_NE(app_.find(ui::byId("userMessage.bubble")), nullptr);
}

TEST_F(UserMessageViewTest, PlaceholdersInViewAreLoadedFromTheServerAndReplaced) {
  send("Remember the **harbour**");
  const models::Conversation sent = selected();
  ASSERT_TRUE(sent.conversationID);
  ASSERT_TRUE(sent.messages.front().responseID);
  // The conversation as a page of history gives it: messages known by
  // their server ids, the prompt a placeholder without its body.
  std::vector<models::Message> page;
  std::string parent;
  // Each message is copied and given its server id as local id. The parent links are rebuilt to
  // match: the prompt has an empty parent, and the reply points at the prompt's new id.
  for (models::Message m : sent.messages) {
    m.localID = *m.responseID;
    m.parentLocalID = parent;
    parent = m.localID;
    if (m.sender == models::Sender::user) {
      m.isHydrated = false;
      m.message.clear();
    }
    page.push_back(m);
  }
  const std::string promptID = page.front().localID;
  models::Conversation fromHistory({.conversationID = sent.conversationID, .createTime = sent.createTime}, page,
                                   sent.createTime);
  store_->list().replaceConversations({fromHistory});
  // Makes the history version the selected one, which is what mountTranscript() reads.
  store_->list().select(fromHistory.localID);
  // What the transcript's host does with loaded bodies: they replace the
  // placeholders in the store, which announces them to the rows.
  auto hydrated = vm_->hydrationManager()->didHydrateMessages.sink(
      [this, localID = fromHistory.localID](const std::pair<std::string, std::vector<models::Message>>& loaded) {
        for (const auto& body : loaded.second) {
          // The body is captured by value, so the change does not depend on the loop's reference.
          // It sets the text and the flag and leaves the message's other fields alone.
          store_->list().applyMessageChange(localID, body.localID, {[body](models::Message& m, const models::MessageAnnouncer&) {
                                              m.message = body.message;
                                              m.isHydrated = true;
                                            }});
        }
      });
  mountTranscript();
  ASSERT_NE(app_.find(ui::byId("userMessage.placeholder")), nullptr);
  // The frame must be known before the visible area is given below, since the two together tell
  // which placeholders are in view.
  ASSERT_TRUE(vm_->hydrationManager()->placeholderMessageIDToFrame.contains(promptID)) << "its frame was reported";

  // The conversation is named before the visible area is reported, so the load that follows knows
  // which conversation to ask for.
  vm_->hydrationManager()->conversationID = sent.conversationID;
  vm_->hydrationManager()->visibleFrameChanged({0, 0, 390, 844});
  // This text can appear only after the body has gone from the server through the manager, the
  // sink above and the store to the row, because the prompt was mounted with an empty text.
  waitFor([&] { return app_.find(ui::byText("Remember the harbour")) != nullptr; });
  EXPECT_EQ(app_.find(ui::byId("userMessage.placeholder")), nullptr);
}

}  // namespace
}  // namespace zorb::conversation::message
