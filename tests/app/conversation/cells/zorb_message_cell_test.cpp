// The reply cell on its own, with a test screen and no conversation store:
// the contract, the body's states, the failure rows, the thinking slot, the
// images, the chips and the arithmetic of measuring and layout.
#include "app/conversation/cells/zorb_message_cell.h"

#include <gtest/gtest.h>

#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "app/conversation/cells/user_message_cell_view_model.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/models/wire_fields.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/label.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using State = models::Message::State;

models::Message reply(std::string id, std::string text, State state = State::finished()) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = models::Sender::zorb;
  m.message = std::move(text);
  m.state = std::move(state);
  m.responseID = "resp-" + m.localID;
  return m;
}

models::FollowUpSuggestion suggestion(const std::string& label) {
  return models::testing::followUpSuggestion(label);
}

class ZorbMessageCellTest : public ::testing::Test {
 protected:
  std::shared_ptr<ZorbMessageCell> makeCell() {
    ZorbMessageCell::Services services;
    services.markdown = markdown::testing::testMarkdownServices();
    services.checkGate = [this](const std::string& g) { return gates_.contains(g); };
    services.print = [this](const std::string& line) { printed_.push_back(line); };
    auto cell = ZorbMessageCell::make(app_.clock(), services);
    cell->setDelegate(screen_);
    app_.window().addSubview(cell);
    return cell;
  }
  // Configures, measures at 358 points and lays out.
  void show(ZorbMessageCell& cell, const ZorbMessageCellViewModel& vm) {
    cell.configure(vm);
    cell.setFrame({16, 0, 358, cell.sizeThatFits({358, 0}).height});
    app_.layout();
  }

  ui::TestApp app_;
  std::shared_ptr<testing::MessageCellTestHost> screen_ = std::make_shared<testing::MessageCellTestHost>();
  std::set<std::string> gates_;
  std::vector<std::string> printed_;
};

TEST_F(ZorbMessageCellTest, IgnoresOtherViewModelsAndHoldsTheScreenWeakly) {
  auto cell = makeCell();
  models::Message turn = reply("u1", "Hi");
  turn.sender = models::Sender::user;
  cell->configure(UserMessageCellViewModel(turn, 1, 0, true));
  EXPECT_FALSE(cell->message());
  EXPECT_TRUE(cell->subviews().empty());
  EXPECT_EQ(cell->reuseIdentifier(), "ZorbMessageCellIdentifier");

  std::weak_ptr<testing::MessageCellTestHost> gone = screen_;
  screen_.reset();
  EXPECT_TRUE(gone.expired()) << "the cell must not keep the screen alive";
  EXPECT_EQ(cell->chatViewModel(), nullptr);
  cell->presentReasoningView();  // no wrapper, no screen: nothing
  show(*cell, ZorbMessageCellViewModel(reply("r1", "Text without a screen"), 1, std::nullopt, 0, true));
  ASSERT_TRUE(cell->contentView());
  EXPECT_EQ(printed_, std::vector<std::string>{"Failed to find cached view. r1"});
  EXPECT_FALSE(cell->followUpsView());
}

TEST_F(ZorbMessageCellTest, LoadingDotsStayForTheSameMessageAndEveryViewIsRebuiltForAnother) {
  auto cell = makeCell();
  show(*cell, ZorbMessageCellViewModel(reply("r1", "", State::loading())));
  auto loading = std::dynamic_pointer_cast<ZorbMessageLoadingView>(cell->contentView());
  ASSERT_TRUE(loading);
  EXPECT_FALSE(cell->actionsView()) << "no actions while streaming";
  show(*cell, ZorbMessageCellViewModel(reply("r1", "", State::loading())));
  EXPECT_EQ(cell->contentView(), loading) << "the same loading view restarts its countdown";

  models::Message thinking = reply("r1", "", State::inProgress());
  thinking.thinkingMessage = "Weighing the routes.";
  show(*cell, ZorbMessageCellViewModel(thinking));
  EXPECT_FALSE(cell->contentView()) << "thinking replaces the loading dots";
  auto header = cell->thinkingViewContainer();
  ASSERT_TRUE(std::dynamic_pointer_cast<ZorbThinkingView>(header));

  thinking.message = "Take the";
  show(*cell, ZorbMessageCellViewModel(thinking));
  auto body = cell->contentView();
  ASSERT_TRUE(std::dynamic_pointer_cast<markdown::MarkdownContentView>(body));
  thinking.message = "Take the north pass.";
  show(*cell, ZorbMessageCellViewModel(thinking));
  EXPECT_EQ(cell->contentView(), body) << "a longer text keeps the markdown view";
  EXPECT_EQ(cell->thinkingViewContainer(), header);

  models::Message other = reply("r2", "Another reply");
  other.thinkingMessage = "Other thoughts.";
  show(*cell, ZorbMessageCellViewModel(other));
  EXPECT_NE(cell->contentView(), body);
  EXPECT_NE(cell->thinkingViewContainer(), header);
  EXPECT_FALSE(header->superview());
  EXPECT_FALSE(body->superview());
}

TEST_F(ZorbMessageCellTest, AnEmptyFinishedReplyShowsNoResponseInItalics) {
  auto cell = makeCell();
  show(*cell, ZorbMessageCellViewModel(reply("r1", ""), 2));
  auto label = std::dynamic_pointer_cast<ui::Label>(cell->contentView());
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "No response.");
  EXPECT_TRUE(label->font().isItalic());
  EXPECT_TRUE(cell->actionsView());
}

TEST_F(ZorbMessageCellTest, FailureRowsChooseTheBoxTheActionsAndTheFailureState) {
  const struct {
    const char* name;
    State state;
    std::string text;
    int siblings;
    bool failureState;
    bool actions;
    bool errorBox;
  } cases[] = {
      {"rate limit", State::failed(Error("rpc", "Too many messages", 8)), "", 1, true, false, true},
      {"rate limit with text", State::failed(Error("rpc", "Too many messages", 8)), "Partial", 1, true, false, true},
      {"storage quota", State::failed(Error("rpc", "User exceeds their storage", 8)), "", 2, false, true, true},
      {"failed without content", State::failed(Error("rpc", "Internal hiccup", 13)), "", 1, true, false, true},
      {"failed with a sibling", State::failed(Error("rpc", "Internal hiccup", 13)), "", 2, false, true, true},
      {"cancelled without content", State::cancelled(), "", 1, true, false, true},
      {"moderated", State::failed(Error("rpc", "Content Moderated", 3)), "", 1, false, true, true},
      {"failed with text", State::failed(Error("rpc", "Internal hiccup", 13)), "Half an answer", 1, false, true, true},
      {"finished", State::finished(), "Done", 1, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto cell = makeCell();
    show(*cell, ZorbMessageCellViewModel(reply("r1", c.text, c.state), c.siblings));
    EXPECT_EQ(cell->failureView() != nullptr, c.failureState);
    EXPECT_EQ(cell->actionsView() != nullptr, c.actions);
    EXPECT_EQ(cell->errorView() != nullptr, c.errorBox);
    if (c.failureState) {
      EXPECT_FALSE(cell->contentView());
      EXPECT_FALSE(cell->failureView()->superview()) << "the failure marker is never shown";
    }
  }
}

TEST_F(ZorbMessageCellTest, MeasuresTheSumOfItsSlotsAndStacksThemWithTheirSpacing) {
  auto cell = makeCell();
  // A failed reply with text and a sibling: body, error box and action bar.
  show(*cell, ZorbMessageCellViewModel(reply("r1", "", State::failed(Error("rpc", "Internal hiccup", 13))), 2));
  ASSERT_TRUE(cell->contentView() && cell->errorView() && cell->actionsView());
  const ui::Size size{358, 0};
  const double body = cell->contentView()->sizeThatFits(size).height;
  const double error = cell->errorView()->sizeThatFits(size).height;
  const double bar = cell->actionsView()->sizeThatFits(size).height;
  EXPECT_DOUBLE_EQ(cell->sizeThatFits(size).height, body + (error + 12) + (bar + 16) + 4);
  EXPECT_DOUBLE_EQ(cell->contentView()->frame().minY(), 0);
  EXPECT_DOUBLE_EQ(cell->errorView()->frame().minY(), body + 12);
  EXPECT_DOUBLE_EQ(cell->actionsView()->frame().minY(), body + 12 + error + 16);
  EXPECT_DOUBLE_EQ(cell->actionsView()->frame().minX(), -6);
  EXPECT_DOUBLE_EQ(cell->actionsView()->frame().width(), 364);
  EXPECT_DOUBLE_EQ(cell->errorView()->frame().width(), 358);
}

TEST_F(ZorbMessageCellTest, ThinkingHeaderIsReconfiguredInPlaceAndOneTapOpensOneSheet) {
  auto cell = makeCell();
  models::Message m = reply("r1", "", State::inProgress());
  std::shared_ptr<ui::View> first;
  for (int i = 0; i < 10; ++i) {
    m.thinkingMessage = "Step " + std::to_string(i) + ".";
    show(*cell, ZorbMessageCellViewModel(m));
    if (i == 0) first = cell->thinkingViewContainer();
  }
  auto header = std::dynamic_pointer_cast<ZorbThinkingView>(cell->thinkingViewContainer());
  ASSERT_TRUE(header);
  EXPECT_EQ(header, first) << "made once, then reconfigured";
  EXPECT_EQ(header->gestureRecognizers().size(), 1u);
  EXPECT_EQ(header->viewModel().rawThinkingTrace, "Step 9.");
  EXPECT_DOUBLE_EQ(header->frame().minY(), 0);
  app_.tap(*header);
  ASSERT_EQ(screen_->reasoningPresented.size(), 1u);
  EXPECT_EQ(screen_->reasoningPresented[0], cell->zorbThinkingViewModelWrapper());

  // Markup only: the slot goes.
  m.thinkingMessage = "<orda:tool_usage_card>x</orda:tool_usage_card>";
  show(*cell, ZorbMessageCellViewModel(m));
  EXPECT_FALSE(cell->thinkingViewContainer());
  EXPECT_FALSE(cell->zorbThinkingViewModelWrapper());
  EXPECT_FALSE(header->superview());
}

TEST_F(ZorbMessageCellTest, EnhancedThinkingReservesScaledHeightsAndReportsResizes) {
  auto cell = makeCell();
  models::Message m = reply("r1", "", State::inProgress());
  m.isBrontal = true;
  m.brontalProgress = {{.index = 0, .percentage = 0.3}};
  show(*cell, ZorbMessageCellViewModel(m));
  ASSERT_TRUE(cell->thinkingHostingController());
  EXPECT_EQ(cell->thinkingHostingController()->parent(), screen_.get());
  ASSERT_TRUE(cell->thinkingSize());
  EXPECT_DOUBLE_EQ(cell->thinkingSize()->height, 340);
  m.state = State::finished();
  m.message = "Report ready.";
  show(*cell, ZorbMessageCellViewModel(m));
  EXPECT_DOUBLE_EQ(cell->thinkingSize()->height, 120);

  // A function-call reply falls back to the placeholder past 1000 points.
  auto tools = makeCell();
  gates_.insert("ios_use_enhanced_thinking_view");
  models::Message call = reply("r2", "", State::inProgress());
  call.isFunctionCallModel = true;
  call.thinkingMessage = "<orda:tool_usage_card>search</orda:tool_usage_card>";
  show(*tools, ZorbMessageCellViewModel(call));
  ASSERT_TRUE(tools->zorbThinkingViewModelWrapper());
  ASSERT_TRUE(tools->thinkingSize());
  tools->zorbThinkingViewModelWrapper()->size.send({358, 200});
  EXPECT_DOUBLE_EQ(tools->thinkingSize()->height, 200);
  tools->zorbThinkingViewModelWrapper()->size.send({358, 1200});
  printed_.clear();
  EXPECT_DOUBLE_EQ(tools->thinkingSize()->height, 0);
  ASSERT_FALSE(printed_.empty());
  EXPECT_EQ(printed_[0].rfind("Tool use cards: returning placeholder height: ", 0), 0u);

  // The reported sizes reach the transcript only when they change; without
  // a chat view model there is nothing to tell, and nothing breaks.
  tools->zorbThinkingViewModelWrapper()->size.send({358, 1200});
  app_.advance(0.1);
}

TEST_F(ZorbMessageCellTest, GeneratedImagesAreOrderedByIndexAndKeepTheirGrid) {
  auto cell = makeCell();
  models::Message m = reply("r1", "", State::inProgress());
  m.generatedImages = {{.id = "b", .progress = 0.2, .index = 2}, {.id = "a", .progress = 0.4, .index = 1}};
  show(*cell, ZorbMessageCellViewModel(m));
  auto grid = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell->contentView());
  ASSERT_TRUE(grid);
  ASSERT_EQ(grid->generatedImages().size(), 2u);
  EXPECT_EQ(grid->generatedImages()[0].id, "a");
  EXPECT_EQ(grid->generatedImages()[1].id, "b");
  EXPECT_DOUBLE_EQ(grid->aspectRatio(), 2.0 / 3) << "no ratio anywhere: 2/3";
  m.generatedImages[0].progress = 0.9;
  show(*cell, ZorbMessageCellViewModel(m));
  EXPECT_EQ(cell->contentView(), grid);
  EXPECT_EQ(grid->generatedImages()[1].progress, 0.9);

  // Ended by the switch to voice: the notice, unless it failed mid-image.
  models::Message voice = reply("r2", "");
  voice.finishedDueToSwitchToVoice = true;
  voice.generatedImages = {{.id = "a", .url = "https://img.example/a.png", .progress = 1}};
  show(*cell, ZorbMessageCellViewModel(voice));
  EXPECT_TRUE(std::dynamic_pointer_cast<ZorbImageGenerationVoiceModeErrorView>(cell->contentView()));
  voice.localID = "r3";
  voice.state = State::failed(Error("rpc", "Internal hiccup", 13));
  voice.generatedImages[0].progress = 0.5;
  show(*cell, ZorbMessageCellViewModel(voice, 2));
  EXPECT_TRUE(std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell->contentView()));
}

TEST_F(ZorbMessageCellTest, VoiceRepliesRevealTheirSpokenPartAndOfferSelectAllAndUnselect) {
  auto cell = makeCell();
  models::Message m = reply("r1", "Hello");
  m.isVoice = true;
  m.fullTranscript = "Hello there, traveller.";
  show(*cell, ZorbMessageCellViewModel(m));
  auto karaoke = std::dynamic_pointer_cast<KaraokeUITextView>(cell->contentView());
  ASSERT_TRUE(karaoke);
  EXPECT_EQ(karaoke->textLength, 5u);
  EXPECT_EQ(karaoke->text(), "Hello there, traveller.");

  const std::vector<ui::MenuElement> suggested{ui::MenuAction::make("Copy", [] {}), ui::MenuAction::make("Share", [] {})};
  auto titles = [](const std::shared_ptr<ui::Menu>& menu) {
    std::vector<std::string> out;
    for (const auto& e : menu->children) out.push_back(std::get<ui::MenuAction>(e).title);
    return out;
  };
  karaoke->setSelectedRange({0, 5});
  EXPECT_EQ(titles(cell->editMenu(*karaoke, karaoke->selectedRange(), suggested)),
            (std::vector<std::string>{"Copy", "Select All", "Unselect", "Share"}));
  karaoke->selectAll();
  EXPECT_EQ(titles(cell->editMenu(*karaoke, karaoke->selectedRange(), suggested)),
            (std::vector<std::string>{"Copy", "Unselect", "Share"}));
}

TEST_F(ZorbMessageCellTest, FollowUpChipsUnderTheLastReply) {
  gates_.insert("ios_inline_follow_ups_enabled");
  auto cell = makeCell();
  models::Message m = reply("r1", "Done");
  m.followUpSuggestions = {suggestion("Compare passes"), suggestion("Show a map"), suggestion("Best season?")};
  show(*cell, ZorbMessageCellViewModel(m, 1, std::nullopt, 0, /*isLastMessage=*/true));
  const auto chips = cell->followUpViews();
  ASSERT_EQ(chips.size(), 3u);
  EXPECT_EQ(chips[2]->dividerView->alpha(), 0);
  EXPECT_EQ(chips[0]->dividerView->alpha(), 1);
  for (const auto& chip : chips) {
    EXPECT_DOUBLE_EQ(chip->frame().width(), 358);
    EXPECT_EQ(chip->alpha(), 1);
  }
  EXPECT_DOUBLE_EQ(cell->followUpsView()->frame().minY(), cell->actionsView()->frame().maxY() + 16);
  show(*cell, ZorbMessageCellViewModel(m, 1, std::nullopt, 0, true));
  EXPECT_EQ(cell->followUpViews(), chips) << "same labels keep the chips";

  screen_->mainViewModel->isVoicePresented.send(true);
  cell->updateVoiceState(/*isVoice=*/true, /*isLastMessage=*/true);
  EXPECT_TRUE(cell->followUpViews().empty());
  screen_->mainViewModel->isVoicePresented.send(false);
  cell->updateVoiceState(false, true);
  EXPECT_EQ(cell->followUpViews().size(), 3u);
  show(*cell, ZorbMessageCellViewModel(m, 1, std::nullopt, 0, /*isLastMessage=*/false));
  EXPECT_FALSE(cell->followUpsView());
}

TEST_F(ZorbMessageCellTest, InlineCardsGateLeavesTheCardsToTheBody) {
  models::Message m = reply("r1", "Weather today");
  m.zorbCards.push_back(models::ZorbCard{});
  auto column = makeCell();
  show(*column, ZorbMessageCellViewModel(m));
  EXPECT_TRUE(column->cardsView());
  gates_.insert("ios_show_inline_cards");
  auto inlined = makeCell();
  show(*inlined, ZorbMessageCellViewModel(m));
  EXPECT_FALSE(inlined->cardsView());
}

TEST_F(ZorbMessageCellTest, CompanionRepliesShowOnlyTheDotsWhileStreamingAndActionsOnlyWhenModerated) {
  ZorbMessageCell::Services services;
  services.markdown = markdown::testing::testMarkdownServices();
  services.checkGate = [this](const std::string& g) { return gates_.contains(g); };
  services.print = [this](const std::string& line) { printed_.push_back(line); };
  auto cell = CompanionMessageCell::make(app_.clock(), services);
  cell->setDelegate(screen_);
  app_.window().addSubview(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "CompanionMessageCellIdentifier");
  EXPECT_FALSE(cell->clipsToBounds());
  const std::optional<std::string> mira = "mira";

  show(*cell, ZorbMessageCellViewModel(reply("c1", "", State::loading()), 1, mira));
  auto dots = std::dynamic_pointer_cast<ZorbMessageLoadingView>(cell->contentView());
  ASSERT_TRUE(dots);
  EXPECT_FALSE(dots->showProcessingLabel()) << "never the still-loading line";
  models::Message streaming = reply("c1", "Hey! I would", State::inProgress());
  streaming.thinkingMessage = "Thinking it over.";
  show(*cell, ZorbMessageCellViewModel(streaming, 1, mira));
  EXPECT_EQ(cell->contentView(), dots) << "text and thinking wait for the end";
  EXPECT_FALSE(cell->thinkingViewContainer());

  models::Message done = reply("c1", "Hey! I would take the north pass.");
  done.webResults = {{.url = "https://passes.example"}};
  show(*cell, ZorbMessageCellViewModel(done, 1, mira));
  EXPECT_FALSE(cell->actionsView());
  EXPECT_FALSE(cell->sourcesView());
  EXPECT_NE(cell->contentView(), dots);

  models::Message moderated = reply("c2", "", State::failed(Error("rpc", "Content Moderated", 3)));
  show(*cell, ZorbMessageCellViewModel(moderated, 1, mira));
  EXPECT_TRUE(cell->actionsView());
  EXPECT_TRUE(cell->errorView());

  // A function-call reply keeps the plain header and never the function-call mode.
  gates_.insert("ios_use_enhanced_thinking_view");
  models::Message tools = reply("c3", "Found it.");
  tools.isFunctionCallModel = true;
  tools.thinkingMessage = "Looking it up.";
  show(*cell, ZorbMessageCellViewModel(tools, 1, mira));
  auto header = std::dynamic_pointer_cast<ZorbThinkingView>(cell->thinkingViewContainer());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->viewModel().reasoningMode, ReasoningMode::thinking);
}

}  // namespace
}  // namespace zorb::conversation
