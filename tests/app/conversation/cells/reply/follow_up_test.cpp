/*
 * Checks the follow-up chip's layout and tap, then what a chosen suggestion sends.
 * followUpComposition turns a suggestion and the composer's composition into what will be sent,
 * and sendFollowUp takes the suggestion through the view model as a new turn. The sending tests
 * first call send(), because the rules depend on an earlier question in the selected conversation.
 */
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/send_follow_up.h"
#include "app/models/wire_fields.h"
#include "platform/foundation/json_document.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/system_recorder.h"

namespace zorb::conversation {
namespace {

models::FollowUpSuggestion suggestion(const std::string& label, std::optional<std::string> type = std::nullopt) {
  return models::testing::followUpSuggestion(label, std::move(type));
}

TEST(FollowUpChipViewTest, FullWidthRowsWithTheTextAndADividerBelow) {
  ui::TestApp app;
  auto one = std::make_shared<FollowUpChipView>();
  one->labelLabel->setText("Short");
  auto many = std::make_shared<FollowUpChipView>();
  many->labelLabel->setText(std::string(60, 'w') + " and then a good many more words that wrap over lines");
  app.window().addSubview(one);
  app.window().addSubview(many);
  const ui::Size small = one->sizeThatFits({358, 0});
  EXPECT_EQ(small.width, 358);
  // A row is at least 44 high: a label 17 high counts as 20, and 24 is added. A label of 40 gives
  // 64. The label is measured at 330 because 28 of the 358 lie to its left.
  EXPECT_EQ(small.height, std::max(20.0, one->labelLabel->sizeThatFits({330, 0}).height) + 24);
  const ui::Size tall = many->sizeThatFits({358, 0});
  EXPECT_GT(tall.height, small.height + 10) << "long labels wrap";
  many->setFrame({0, 0, tall.width, tall.height});
  app.layout();
  EXPECT_EQ(many->labelLabel->frame().minX(), 28);
  EXPECT_EQ(many->labelLabel->frame().width(), 330);
  EXPECT_DOUBLE_EQ(many->dividerView->frame().minY(), many->labelLabel->frame().maxY() + 12);
  EXPECT_EQ(many->dividerView->frame().width(), 358);

  int taps = 0;
  one->tapAction = [&] { ++taps; };
  // The handler is called directly, so the chip needs no frame for this part. The haptic is read
  // from the window the chip was added to.
  one->handleTap();
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(app.window().system().haptics.back(), ui::HapticKind::impactMedium);
}

class SendFollowUpTest : public chat::testing::ChatViewModelFixture {};

TEST_F(SendFollowUpTest, ResearchAndThinkSuggestionsAskThePreviousQuestionAgain) {
  send("Which pass is shortest?");
  models::Composition draft = vm_->compositionManager()->composition();
  // The draft differs from both the question and the label, so a result that wrongly took the
  // composer's text would show up in every row.
  draft.text = "draft in the composer";
  vm_->compositionManager()->setComposition(draft);
  static const struct {
    const char* type;
    const char* text;
    std::optional<models::Composition::Properties::Capability> capability;
  } cases[] = {
      {"PLUMBEX", "Which pass is shortest?", models::Composition::Properties::Capability::plumbex},
      {"THINK_HARDER", "Which pass is shortest?", models::Composition::Properties::Capability::think},
      {"OTHER", "Show me a map", std::nullopt},
  };
  for (const auto& c : cases) {
    auto sent =
        followUpComposition(*vm_, suggestion("Show me a map", c.type), vm_->compositionManager()->composition());
    EXPECT_EQ(sent.text, c.text) << c.type;
    EXPECT_EQ(sent.properties.capability, c.capability) << c.type;
  }
  // Without the user's question before the last reply, the composer's text goes.
  models::Composition fresh;
  fresh.text = "mine";
  // This conversation is built just for its localID and is not added to the list, so the selection
  // leads to no earlier question. The result is then the composer's "mine", not the label "x".
  store_->list().select(models::Conversation({}, {}, foundation::Date::fromReferenceSeconds(0)).localID);
  EXPECT_EQ(followUpComposition(*vm_, suggestion("x", "PLUMBEX"), fresh).text, "mine");
}

TEST_F(SendFollowUpTest, ATapSendsTheLabelAsTheNextTurn) {
  send("Tell me about mountain passes");
  int signals = 0;
  // Subscribed after the first send, so the count covers just the follow-up and must end at
  // exactly 1.
  auto sub = vm_->willSendComposition().sink([&](std::monostate) { ++signals; });
  sendFollowUp(*vm_, suggestion("Which one is the highest?"));
  // The count is needed beside the state, since the first reply may already be finished. Two turns
  // make four messages, and the follow-up's question is then the last but one.
  runUntil([&] {
    auto m = selected().messages;
    return m.size() >= 4 && lastIs(models::Message::State::Case::finished);
  });
  const auto messages = selected().messages;
  ASSERT_GE(messages.size(), 4u);
  EXPECT_EQ(messages[messages.size() - 2].message, "Which one is the highest?");
  EXPECT_EQ(signals, 1);
  // Without this flag the test would pass when no such event was recorded, because the checks
  // inside the loop would not run. A suggestion without a type is logged as an empty string.
  bool logged = false;
  for (const auto& e : chatHost_.events) {
    if (e.name != "chat_follow_ups_pressed") continue;
    logged = true;
    EXPECT_EQ(e.properties["follow_up_type"], "");
    EXPECT_EQ(e.properties["text"], "Which one is the highest?");
  }
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace zorb::conversation
