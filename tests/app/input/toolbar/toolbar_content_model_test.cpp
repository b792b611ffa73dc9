// The toolbar content's state against the development backend: the last
// reply's suggestions and the steering offer follow a streamed reply
// (throttled, de-duplicated), another conversation or a regeneration clears
// them, and the two pauses end on time.
#include "app/input/toolbar/toolbar_content_model.h"

#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"

namespace zorb::input {
namespace {

using State = models::Message::State::Case;

class ToolbarContentModelTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    content_ = ToolbarContentModel::create({.loop = loop_, .chat = vm_, .composer = composer_});
    content_->appeared();
  }
  void TearDown() override {
    content_.reset();
    ChatViewModelFixture::TearDown();
  }
  std::shared_ptr<ToolbarContentModel> content_;
};

TEST_F(ToolbarContentModelTest, AStreamedReplyBringsItsSuggestionsAndOneSteeringOffer) {
  EXPECT_TRUE(content_->isConversationEmpty());
  int rawChanges = 0;
  auto raw = store_->list().messageChanged().sink([&](const models::Message&) { ++rawChanges; });
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  ASSERT_TRUE(lastIs(State::finished));
  // The last throttled value always arrives.
  runUntil([&] { return content_->followUpSuggestions().size() == last().followUpSuggestions.size(); });
  EXPECT_EQ(content_->followUpSuggestions(), last().followUpSuggestions);
  EXPECT_FALSE(content_->isConversationEmpty());
  EXPECT_EQ(content_->steering().option(), ModelSteeringOption::thinkHarder);
  EXPECT_EQ(content_->steering().steeringModelId(), "zorb-4-expert");
  // Announced once although the reply changed many times.
  const auto shown = chatHost_.eventsNamed("chat_model_steering_shown");
  EXPECT_EQ(shown.size(), 1u) << rawChanges << " changes";
  EXPECT_GT(rawChanges, 2);

  const auto rows = content_->rowInputs({});
  EXPECT_TRUE(ToolbarRows::showFollowUps(rows));
  EXPECT_FALSE(ToolbarRows::showPresets(rows));

  // A regeneration clears both at once.
  vm_->chatConversationManager.startedRegeneratingForUserMessage.send(selected().messages.front());
  EXPECT_TRUE(content_->followUpSuggestions().empty());
  EXPECT_FALSE(content_->steering().option());
}

TEST_F(ToolbarContentModelTest, AnotherConversationOrATemporaryChatClearsTheRowsAndTheTypeaheads) {
  send("Plan a weekend in Lisbon and suggest more [effort:low]");
  runUntil([&] { return !content_->followUpSuggestions().empty(); });
  models::Typeaheads typeaheads;
  typeaheads.original = "Lis";
  composer_->setTypeaheads(typeaheads);

  store_->startNewConversation();
  runUntil([&] { return content_->isConversationEmpty(); });
  EXPECT_TRUE(content_->followUpSuggestions().empty());
  EXPECT_FALSE(content_->steering().option());
  EXPECT_FALSE(composer_->typeaheads().value());
  EXPECT_TRUE(ToolbarRows::showPresets(content_->rowInputs({})));

  composer_->setTypeaheads(typeaheads);
  vm_->chatConversationManager.isTemporaryChat.send(true);
  EXPECT_TRUE(content_->isTemporaryChat());
  EXPECT_FALSE(composer_->typeaheads().value());
  EXPECT_FALSE(ToolbarRows::showPresets(content_->rowInputs({})));
}

TEST_F(ToolbarContentModelTest, TheSwipeAndTheClearedTextPauseButtonsAndPresets) {
  bool resigned = false;
  auto focus = composer_->resizableTextFieldModel().becomeFirstResponder.sink([&](bool f) { resigned = !f; });
  EXPECT_FALSE(content_->dragged(8, 30, false));
  EXPECT_FALSE(content_->dragged(0, 30, true));
  ASSERT_TRUE(content_->dragged(7.9, 10.1, false));
  EXPECT_TRUE(resigned);
  EXPECT_FALSE(content_->allowsButtonPresses());
  // A second swipe during the pause does nothing.
  EXPECT_FALSE(content_->dragged(0, 40, false));
  runUntil([&] { return content_->allowsButtonPresses(); });

  // The keyboard hiding ends the pause early.
  ASSERT_TRUE(content_->dragged(0, 40, false));
  content_->keyboardDidHide();
  EXPECT_TRUE(content_->allowsButtonPresses());

  content_->textSetByProgram("kept");
  EXPECT_TRUE(content_->canShowPresets());
  content_->textSetByProgram("");
  EXPECT_FALSE(content_->canShowPresets());
  EXPECT_FALSE(ToolbarRows::showPresets(content_->rowInputs({})));
  runUntil([&] { return content_->canShowPresets(); });
}

}  // namespace
}  // namespace zorb::input
