// The reply cell configured from the conversation store's real messages
// while a turn streams from the development backend, as the conversation
// screen does: the reply rendered by the chat view model's content loader,
// then the cell configured again for every change.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "app/conversation/cells/reply/zorb_sources_view.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/custom_ui_text_view.h"
#include "app/markdown/renderer_configuration.h"
#include "app/models/message_changes.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

class ZorbMessageCellStoreTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    ChatViewModelFixture::SetUp();
    screen_->chatViewModel = vm_;
    ZorbMessageCell::Services services;
    services.markdown = markdown::testing::testMarkdownServices();
    services.checkGate = [this](const std::string& g) { return gates_.contains(g); };
    services.print = [this](const std::string& line) { printed_.push_back(line); };
    cell_ = ZorbMessageCell::make(app_.clock(), services);
    cell_->setDelegate(screen_);
    app_.window().addSubview(cell_);
    // Every change of a reply: render it, then configure the cell.
    store_->list()
        .messageChanged()
        .sink([this](const models::Message& m) {
          if (m.sender == models::Sender::zorb) showWhenRendered(m);
        })
        .store(subscriptions_);
  }
  void TearDown() override {
    subscriptions_.clear();
    cell_.reset();
    ChatViewModelFixture::TearDown();
  }

  void showWhenRendered(const models::Message& m) {
    ++pending_;
    vm_->newContentLoader()->load(m.message, false, markdown::RendererConfiguration::shared(), false, m.localID,
                                [this, m] {
                                  --pending_;
                                  show(m);
                                });
  }
  void show(const models::Message& m) {
    cell_->configure(ZorbMessageCellViewModel(m, 1, std::nullopt, 0, /*isLastMessage=*/true));
    cell_->setFrame({0, top_, 358, cell_->sizeThatFits({358, 0}).height});
    app_.layout();
    if (auto body = std::dynamic_pointer_cast<markdown::MarkdownContentView>(cell_->contentView())) {
      bodies_.insert(body.get());
    }
  }
  void settle() {
    runUntil([&] { return pending_ == 0; });
  }
  // Shows the selected conversation's last reply once it is rendered.
  void showLast() {
    showWhenRendered(last());
    settle();
  }

  ui::TestApp app_;
  std::shared_ptr<testing::MessageCellTestHost> screen_ = std::make_shared<testing::MessageCellTestHost>();
  std::shared_ptr<ZorbMessageCell> cell_;
  std::set<std::string> gates_{"ios_inline_follow_ups_enabled", "ios_chat_surveys_enabled"};
  std::vector<std::string> printed_;
  std::set<const void*> bodies_;
  // Where the cell stands in the window.
  double top_ = 0;
  int pending_ = 0;
  runtime::CancellableSet subscriptions_;
};

TEST_F(ZorbMessageCellStoreTest, AStreamedTurnFillsEverySlotAndKeepsOneMarkdownView) {
  send("think about mountain passes, cite sources and suggest more");
  settle();
  ASSERT_TRUE(lastIs(models::Message::State::Case::finished));
  showLast();
  EXPECT_EQ(bodies_.size(), 1u) << "the streaming reply kept its markdown view";
  auto body = std::dynamic_pointer_cast<markdown::MarkdownContentView>(cell_->contentView());
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->components().empty());
  EXPECT_TRUE(std::dynamic_pointer_cast<ZorbThinkingView>(cell_->thinkingViewContainer()));
  ASSERT_TRUE(cell_->sourcesView());
  EXPECT_EQ(cell_->sourcesView()->webResults(), last().webResults);
  EXPECT_TRUE(cell_->actionsView());
  EXPECT_FALSE(cell_->errorView());
  EXPECT_EQ(cell_->followUpViews().size(), last().followUpSuggestions.size());
  EXPECT_FALSE(cell_->followUpViews().empty());
  // Slots stack top to bottom.
  EXPECT_LT(cell_->thinkingViewContainer()->frame().maxY(), body->frame().minY());
  EXPECT_LT(body->frame().maxY(), cell_->sourcesView()->frame().minY());
  EXPECT_LT(cell_->sourcesView()->frame().maxY(), cell_->actionsView()->frame().minY());
  EXPECT_LT(cell_->actionsView()->frame().maxY(), cell_->followUpsView()->frame().minY());
  EXPECT_LE(cell_->followUpsView()->frame().maxY(), cell_->bounds().height());
}

// The text view of the cell's body; null without one.
markdown::CustomUITextView* bodyText(ui::View& view) {
  if (auto* text = dynamic_cast<markdown::CustomUITextView*>(&view)) return text;
  for (const auto& sub : view.subviews()) {
    if (auto* text = bodyText(*sub)) return text;
  }
  return nullptr;
}

// Streamed text fades in where the end of the body shows; out of the window
// no one sees the fade, and each of its steps would draw the whole text
// again, so the text shows at once.
TEST_F(ZorbMessageCellStoreTest, StreamedTextFadesInOnlyWhereTheEndOfTheBodyShows) {
  const double height = app_.window().bounds().height();
  static const struct {
    const char* name;
    double top;  // in window heights
    bool fades;
  } cases[] = {
      {"at the top of the window", 0, true},
      {"its last line at the window's bottom edge", 0.97, true},
      {"below the window", 1.5, false},
      {"above the window", -1.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    top_ = c.top * height;
    models::Message streaming;
    streaming.localID = std::string("streaming ") + c.name;
    streaming.sender = models::Sender::zorb;
    streaming.state = models::Message::State::inProgress();
    streaming.message = "Take the";
    showWhenRendered(streaming);
    settle();
    streaming.message = "Take the north pass before noon.";
    showWhenRendered(streaming);
    settle();
    ASSERT_TRUE(cell_->contentView());
    markdown::CustomUITextView* text = bodyText(*cell_->contentView());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->isFading(), c.fades);
    EXPECT_EQ(text->attributedText().string(), "Take the north pass before noon.");
  }
}

TEST_F(ZorbMessageCellStoreTest, AFailedTurnWithoutContentShowsTheRetryBoxInTheFailureState) {
  send("Tell me a story [fault:status:13:Internal hiccup@0]");
  settle();
  ASSERT_TRUE(lastIs(models::Message::State::Case::failed));
  showLast();
  EXPECT_TRUE(cell_->failureView());
  EXPECT_TRUE(cell_->errorView());
  EXPECT_FALSE(cell_->actionsView());
  EXPECT_FALSE(cell_->contentView());
}

TEST_F(ZorbMessageCellStoreTest, SourcesNeedATextBodyAndASubmittedSurveyLeavesWhenTheStoreClearsIt) {
  send("cite sources on passes");
  settle();
  models::Message reply = last();
  ASSERT_FALSE(reply.webResults.empty());
  models::Message thinkingOnly = reply;
  thinkingOnly.localID = "thinking-only";
  thinkingOnly.message.clear();
  thinkingOnly.thinkingMessage = "Looked around.";
  show(thinkingOnly);
  EXPECT_FALSE(cell_->sourcesView()) << "no text body, no sources row";
  show(reply);
  EXPECT_TRUE(cell_->sourcesView());

  const models::Survey survey = models::makeSurvey(
      "Was this helpful?", "",
      {{.kind = models::SurveyQuestionKind::likert, .id = "helpful", .choices = {{"Yes", "Yes"}, {"No", "No"}}}});
  store_->list().applyMessageChange(selected().localID, reply.localID, models::MessageChanges::setSurvey(survey));
  runUntil([&] { return pending_ == 0 && cell_->surveyHostingController() != nullptr; });
  ASSERT_TRUE(cell_->surveyHostingController());
  const double withSurvey = cell_->sizeThatFits({358, 0}).height;
  // Answering the last element completes the survey.
  ui::View* submit = app_.find(ui::byText("Yes"), cell_.get());
  ASSERT_NE(submit, nullptr);
  app_.tap(*submit);
  app_.advance(1.9);
  EXPECT_TRUE(cell_->surveyHostingController());
  app_.advance(0.2);
  runUntil([&] { return pending_ == 0 && !cell_->surveyHostingController(); });
  EXPECT_FALSE(cell_->surveyHostingController()) << "cleared in the store two seconds after the submission";
  EXPECT_LT(cell_->sizeThatFits({358, 0}).height, withSurvey);
}

TEST_F(ZorbMessageCellStoreTest, ATapOnAnImageOpensTheViewerUnlessItWasModerated) {
  std::vector<chat::ImageLightBoxIDWrapper> opened;
  store_->channels().openImageLightbox().sink([&](const chat::ImageLightBoxIDWrapper& w) { opened.push_back(w); }).store(
      subscriptions_);
  models::Message m;
  m.localID = "images";
  m.sender = models::Sender::zorb;
  m.responseID = "resp-images";
  m.state = models::Message::State::finished();
  m.imageGenerationTargetAspectRatio = 1.0;
  m.generatedImages = {{.id = "a", .progress = 1, .moderated = true}, {.id = "b", .progress = 0.5}};
  show(m);
  auto grid = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell_->contentView());
  ASSERT_TRUE(grid);
  const ui::Rect left = grid->generatedImageViews()[0]->frame();
  const ui::Rect right = grid->generatedImageViews()[1]->frame();
  grid->handleTap({left.midX(), left.midY()});
  EXPECT_TRUE(opened.empty()) << "a moderated image opens nothing";
  grid->handleTap({right.maxX() + 50, right.maxY() + 50});
  EXPECT_TRUE(opened.empty()) << "no tile under the finger";
  grid->handleTap({right.midX(), right.midY()});
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].selectedIndex, 1);
  EXPECT_EQ(opened[0].responseID, "resp-images");
  EXPECT_EQ(opened[0].images.size(), 2u);
  EXPECT_TRUE(opened[0].downloadedImages.empty()) << "pictures still loading are left to the lightbox";
}

TEST_F(ZorbMessageCellStoreTest, ImagesWithoutARatioTakeThatOfTheReplyTwoMessagesEarlier) {
  send("first question");
  send("second question");
  settle();
  const auto messages = selected().messages;
  ASSERT_EQ(messages.size(), 4u);
  models::MessageChange ratio;
  ratio.apply = [](models::Message& m, const models::MessageAnnouncer&) { m.imageGenerationTargetAspectRatio = 1.5; };
  store_->list().applyMessageChange(selected().localID, messages[1].localID, ratio);
  models::Message images = messages[3];
  images.message.clear();
  images.generatedImages = {{.id = "a", .progress = 0.3}};
  show(images);
  auto grid = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell_->contentView());
  ASSERT_TRUE(grid);
  EXPECT_DOUBLE_EQ(grid->aspectRatio(), 1.5);
  // Its own ratio wins.
  images.localID = "own-ratio";
  images.imageGenerationTargetAspectRatio = 0.75;
  show(images);
  grid = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell_->contentView());
  ASSERT_TRUE(grid);
  EXPECT_DOUBLE_EQ(grid->aspectRatio(), 0.75);
}

}  // namespace
}  // namespace zorb::conversation
