// The transcript with its real cells against the development backend,
// through the chat view model: a turn followed on screen (the reply's cell
// updated in place, the bottom followed, a drag stops following), stop,
// regenerate and a switch back to the first version, an edit, and a reply
// picked up again by reconnecting. (The long conversation paged to its
// first turn runs in the app program's test, zorb.png_long_conversation.)
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/cells/switch_sibling.h"
#include "app/conversation/conversation_view_controller.h"
#include "app/ui/zorb_scroll_view_model.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using State = models::Message::State::Case;

class TranscriptEndToEndTest : public chat::testing::ChatViewModelFixture {
 protected:
  void TearDown() override {
    controller_.reset();
    app_.reset();
    ChatViewModelFixture::TearDown();
  }
  ConversationViewController& mount() {
    controller_ = ConversationViewController::create({.loop = loop_,
                                                      .mainViewModel = std::make_shared<MainScreenState>(),
                                                      .chatViewModel = vm_,
                                                      .replyCells = {.markdown = markdown::testing::testMarkdownServices()}});
    app_ = std::make_unique<ui::TestApp>();
    app_->setRoot(controller_);
    app_->layout();
    return *controller_;
  }
  // Serves the loop and lays the transcript out until `onScreen` holds, for
  // at most a minute, which only a fault takes: the changes reach the
  // transcript throttled on the loop's real clock. Whether it holds.
  bool shows(const std::function<bool()>& onScreen) {
    const auto bound = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    app_->advance(0.3);
    while (!onScreen() && std::chrono::steady_clock::now() < bound) {
      serve(std::chrono::milliseconds(20));
      app_->advance(0.1);
    }
    return onScreen();
  }
  MessageCell* cellOf(const std::string& id) {
    auto it = controller_->cells().attached().find(id);
    return it == controller_->cells().attached().end() ? nullptr : it->second.get();
  }
  std::vector<std::string> rowIDs() {
    std::vector<std::string> ids;
    for (const auto& row : controller_->displayItems()) ids.push_back(row.id(controller_->conversation()->messages));
    return ids;
  }
  // The transcript holds the selected trail as the store has it now, a row
  // for each message: the store's throttled changes have reached it.
  bool caughtUp() {
    const auto trail = selected().messages;
    const auto& shown = controller_->conversation();
    if (!shown || shown->messages.size() != trail.size()) return false;
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < trail.size(); ++i) {
      const auto& a = shown->messages[i];
      const auto& b = trail[i];
      if (a.localID != b.localID || a.message != b.message || a.state.is(State::finished) != b.state.is(State::finished)) {
        return false;
      }
      ids.push_back(b.localID);
    }
    return rowIDs() == ids;
  }
  // Serves the loop until `done` holds; whether it does.
  bool waitFor(const std::function<bool()>& done) {
    runUntil(done);
    return done();
  }
  void startSending(const std::string& text) {
    models::Composition composition;
    composition.text = text;
    complete(vm_->sendComposition(composition, false));
  }

  std::shared_ptr<ConversationViewController> controller_;
  std::unique_ptr<ui::TestApp> app_;
};

const std::string kLongPrompt =
    "Please write a long answer about the habits of the red fox in winter and in summer and at night";
// A reply of a few parts that streams over several updates.
const std::string kRichPrompt = "Show me a table, some code and a quote about foxes";

TEST_F(TranscriptEndToEndTest, ATurnIsFollowedInPlaceAndADragStopsFollowing) {
  auto& c = mount();
  send("Warm-up");
  ASSERT_TRUE(shows([&] { return caughtUp(); }));
  c.scrollModel()->stickToBottom.send(true);
  const std::string localID = selected().localID;
  const std::size_t before = selected().messages.size();
  startSending(kRichPrompt);
  auto streaming = [&] {
    const auto messages = selected().messages;
    return messages.size() == before + 2 && messages.back().sender == models::Sender::zorb &&
           !messages.back().message.empty() && !messages.back().state.is(State::finished);
  };
  runUntil(streaming);
  const std::string replyID = last().localID;
  ASSERT_TRUE(shows([&] { return cellOf(replyID) != nullptr; })) << "the streaming reply has its cell";
  MessageCell* first = cellOf(replyID);
  const double startHeight = c.messageFrames().at(replyID).height();
  ASSERT_TRUE(waitFor([&] { return noTaskFor(localID) && lastIs(State::finished); }));
  ASSERT_TRUE(shows([&] { return caughtUp(); }));
  app_->advance(0.5);
  EXPECT_EQ(cellOf(replyID), first) << "the same cell, updated in place";
  EXPECT_GT(c.messageFrames().at(replyID).height(), startHeight);
  EXPECT_TRUE(c.scrollModel()->isAtBottom.value()) << "the bottom was followed";

  // A drag stops following: a reply that grows keeps the offset.
  c.scrollViewWillBeginDragging(*c.scrollView());
  EXPECT_FALSE(c.scrollModel()->stickToBottom.value());
  c.scrollView()->setContentOffset({0, 0});
  const std::size_t grown = selected().messages.size();
  startSending(kRichPrompt + " again");
  ASSERT_TRUE(waitFor(
      [&] { return selected().messages.size() == grown + 2 && noTaskFor(localID) && lastIs(State::finished); }));
  ASSERT_TRUE(shows([&] { return caughtUp(); }));
  EXPECT_DOUBLE_EQ(c.scrollView()->contentOffset().y, 0) << "the offset stays where the user left it";
}

TEST_F(TranscriptEndToEndTest, StopRegenerateSwitchBackAndEditShowOnTheTranscript) {
  mount();
  send("Warm-up");
  const auto conversationID = *selected().conversationID;
  const std::string localID = selected().localID;
  const std::size_t messagesBefore = selected().messages.size();
  startSending(kLongPrompt);
  // Stopped once its first words are in, the question has its response id
  // and the regeneration asks from it (stopped before the server answered,
  // the regeneration would send the question again as a turn of its own).
  runUntilReplyStreams(messagesBefore);
  complete(vm_->cancelInflightMessageForCurrentConversation(conversationID, localID));
  const std::string stoppedID = last().localID;
  ASSERT_TRUE(shows([&] { return caughtUp() && cellOf(stoppedID); })) << "the stopped reply stays on screen";
  EXPECT_EQ(rowIDs().size(), 4u);

  // The regeneration answers the long question again: stopped as well once
  // its first words are in.
  vm_->regenerateResponse(stoppedID, std::nullopt, chat::ChatViewModel::RegenerateOptions::none());
  ASSERT_TRUE(waitFor([&] { return last().localID != stoppedID && !last().message.empty(); }));
  complete(vm_->cancelInflightMessageForCurrentConversation(conversationID, localID));
  ASSERT_TRUE(waitFor([&] { return noTaskFor(localID) && !lastIs(State::loading); }));
  const std::string regeneratedID = last().localID;
  ASSERT_TRUE(shows([&] { return caughtUp() && cellOf(regeneratedID); })) << "the new version has its cell";
  EXPECT_EQ(rowIDs().back(), regeneratedID) << "the new version is the last row";

  // Back to the first version: the reset, then the switched row 0.1 s later.
  const std::string shown = switchSibling(*vm_, regeneratedID, /*forward=*/false);
  EXPECT_EQ(shown, stoppedID);
  ASSERT_TRUE(shows([&] { return last().localID == stoppedID && caughtUp() && cellOf(stoppedID); }))
      << "the first version's row and its cell";
  EXPECT_EQ(rowIDs().back(), stoppedID);

  // An edit of the second question sends it again from its parent.
  const auto before = selected();
  models::Composition edited;
  edited.text = "Second question, edited";
  complete(vm_->editMessage(edited, before.messages[2].localID));
  ASSERT_TRUE(waitFor(
      [&] { return noTaskFor(localID) && lastIs(State::finished) && selected().messages[2].message == edited.text; }));
  ASSERT_TRUE(shows([&] { return caughtUp() && cellOf(selected().messages[2].localID); }))
      << "the edited question's row and its cell";
  EXPECT_EQ(rowIDs().size(), selected().messages.size());
}

TEST_F(TranscriptEndToEndTest, AReplyWhoseStreamDroppedIsShownAgainAfterReconnecting) {
  auto& c = mount();
  send("Warm-up");
  const std::string localID = selected().localID;
  send("Keep talking [fault:drop@2]");
  ASSERT_FALSE(lastIs(State::finished));
  auto reconnected = complete(vm_->reconnectToInflightResponse(localID));
  EXPECT_TRUE(reconnected.ok());
  runUntil([&] { return noTaskFor(localID) && lastIs(State::finished); });
  ASSERT_TRUE(shows([&] { return caughtUp(); }));
  EXPECT_EQ(rowIDs().back(), last().localID);
  EXPECT_TRUE(cellOf(last().localID));
  EXPECT_GT(c.messageFrames().at(last().localID).height(), 0);
}

}  // namespace
}  // namespace zorb::conversation
