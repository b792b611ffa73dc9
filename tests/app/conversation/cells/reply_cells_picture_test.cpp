// Reply cells of every kind and state, configured as the conversation
// screen does (replies rendered by the chat view model's content loader):
// loading, still loading, streaming with thinking, finished with sources,
// actions and chips, failed rows, rate limit, images and the voice-mode
// notice, survey, Brontal thinking and a companion's reply; in light and
// dark appearance at phone and tablet transcript widths, drawn to PNG files
// for people to look at (<build>/review/reply-cells-*.png), with the
// frames checked.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/cells/companion_message_content_view.h"
#include "app/conversation/cells/reply/follow_up_chip_view.h"
#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "app/conversation/cells/reply/zorb_message_loading_view.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "tests/app/conversation/cells/cell_picture_stage.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using State = models::Message::State;

// Finished is the default state, so only unfinished or failed replies name one. The response id
// follows from the local id, as "said" gives "resp-said", and stays distinct as long as the local
// ids are.
models::Message reply(std::string id, std::string text, State state = State::finished()) {
  models::Message m;
  m.localID = std::move(id);
  m.sender = models::Sender::zorb;
  m.message = std::move(text);
  m.state = std::move(state);
  m.responseID = "resp-" + m.localID;
  return m;
}

// Adds to the chat view model fixture a way to have reply text rendered before a cell is
// configured with it.
class ReplyCellsPictureTest : public chat::testing::ChatViewModelFixture {
 protected:
  // Loading reports its end through a callback, so the loop is run until that has fired. The
  // message's localID goes along with the text, and the cells are later configured with messages
  // of the same id.
  void render(const models::Message& m) {
    bool done = false;
    vm_->newContentLoader()->load(m.message, false, markdown::RendererConfiguration::shared(), false, m.localID,
                                [&] { done = true; });
    runUntil([&] { return done; });
  }
};

TEST_F(ReplyCellsPictureTest, ACompanionReplyShowsTheCompanionsPictureOnlyWhenTheAppHoldsOne) {
  ui::TestApp app;
  auto screen = std::make_shared<testing::MessageCellTestHost>();
  screen->chatViewModel = vm_;
  ZorbMessageCell::Services services;
  services.markdown = markdown::testing::testMarkdownServices();
  // Every gate is closed and printing goes nowhere, which leaves the picture as the one thing that
  // varies here.
  services.checkGate = [](const std::string&) { return false; };
  services.print = [](const std::string&) {};
  const models::Message said = reply("said", "Hey there.");
  // One rendering serves all three companions, since they differ in name and not in text.
  render(said);
  static const struct {
    const char* companion;
    std::optional<std::string> picture;
  } cases[] = {
      {"mirel", "mirel"},
      {"bad_tolbek", "bad_tolbek"},
      // The app holds no asset of that name: no picture, not the mark of missing artwork.
      {"someone-new", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.companion);
    // A new cell for each companion, so that a picture from the case before can't be taken for
    // this one's.
    auto cell = CompanionMessageCell::make(app.clock(), services);
    cell->setDelegate(screen);
    app.window().addSubview(cell);
    cell->configure(ZorbMessageCellViewModel(said, 1, std::string(c.companion)));
    auto body = std::dynamic_pointer_cast<CompanionMessageContentView>(cell->contentView());
    ASSERT_TRUE(body);
    const auto image = body->imageView->image();
    // Comparing optional names tells three outcomes apart: the right picture, a wrong one and
    // none. For "someone-new" both sides must be empty, so a placeholder image would fail.
    EXPECT_EQ(image ? std::optional<std::string>(image->name()) : std::nullopt, c.picture);
  }
}

// All cells of a look are built first, then time is advanced, then they are measured and stacked,
// then the frames are checked and the picture is written. A new kind of reply needs an add call
// before the clock moves, and its body text rendered beforehand if it has any.
TEST_F(ReplyCellsPictureTest, DrawsEveryReplyStateInBothAppearancesAtPhoneAndTabletWidths) {
  // One real font measurer serves every look, so heights come from actual glyphs. The checks
  // therefore compare frames with each other or with fixed gaps, not with absolute text heights.
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(fonts.ok());

  // The replies, rendered once.
  models::Message streaming = reply("streaming", "The **north pass** climbs 900 m over", State::inProgress());
  streaming.thinkingMessage = "Comparing the three passes.\nThe north one is steeper but shorter.";
  models::Message finished = reply("finished",
                                   "Take the **north pass**:\n\n- 14 km shorter\n- open from June\n\n"
                                   "The south pass is gentler but adds a day.");
  finished.thinkingMessage = "Weighing distance against climbing.";
  finished.webResults = {{.url = "https://passes.example/north"}, {.url = "https://maps.example/alps"}};
  // Two suggestions here are the two chips counted further down.
  for (const char* label : {"Compare the climbs", "Where to stop for water?"}) {
    finished.followUpSuggestions.push_back(models::FollowUpSuggestion{.label = label});
  }
  models::Message failedText =
      reply("failed-text", "Half an answer before the line dropped", State::failed(Error("rpc", "Internal hiccup", 13)));
  models::Message surveyed = reply("survey", "Here is the plan for the week.");
  surveyed.survey = models::makeSurvey("Was this answer helpful?", "",
                                       {{.kind = models::SurveyQuestionKind::thumbs,
                                         .choices = {{"thumbs_up", "thumbs_up"}, {"thumbs_down", "thumbs_down"}}}});
  models::Message companion = reply("companion", "Hey! I would take the north pass, the views are worth it.");
  // Only replies with body text go through the loader. It is done once, outside the loop over
  // looks, because the view model that holds the loader is shared by all of them.
  for (const auto* m : {&streaming, &finished, &failedText, &surveyed, &companion}) render(*m);

  for (const auto& look : testing::cellPictureLooks(820, 4200, 4200)) {
    SCOPED_TRACE(look.name);
    // Each look gets its own stage and with it its own app and clock, so timers and views don't
    // carry over from one look to the next.
    testing::CellPictureStage stage(look, fonts->get());
    auto& app = stage.app;
    auto& background = stage.background;
    auto screen = std::make_shared<testing::MessageCellTestHost>();
    screen->chatViewModel = vm_;
    // With these two gates open the chips and the survey can appear; any other gate asked for is
    // closed.
    std::set<std::string> gates{"ios_inline_follow_ups_enabled", "ios_chat_surveys_enabled"};
    ZorbMessageCell::Services services;
    services.markdown = markdown::testing::testMarkdownServices();
    services.checkGate = [&gates](const std::string& g) { return gates.contains(g); };
    services.print = [](const std::string&) {};

    // Leaves 16 points on either side, matching the x of 16 given to the cells below: a look 390
    // wide gets cells 358 wide.
    const double width = look.width - 32;
    std::vector<std::shared_ptr<ZorbMessageCell>> cells;
    // The order of the add calls is the order down the page. A companion name selects the
    // companion's cell type and also goes into the view model, so the two always agree.
    auto add = [&](const models::Message& m, int siblings = 1, bool last = false,
                   std::optional<std::string> companionName = std::nullopt) {
      auto cell = companionName ? std::static_pointer_cast<ZorbMessageCell>(CompanionMessageCell::make(app.clock(), services))
                                : ZorbMessageCell::make(app.clock(), services);
      cell->setDelegate(screen);
      background->addSubview(cell);
      // Configuring comes last, when the cell already has its delegate and its superview.
      cell->configure(ZorbMessageCellViewModel(m, siblings, companionName, 0, last));
      cells.push_back(cell);
      return cell;
    };
    auto loading = add(reply("loading", "", State::loading()));
    auto stillLoading = add(reply("still-loading", "", State::loading()));
    auto stream = add(streaming);
    auto done = add(finished, 1, /*last=*/false);
    auto retry = add(reply("failed", "", State::failed(Error("rpc", "Internal hiccup", 13))));
    auto limit = add(reply("limited", "", State::failed(Error("rpc", "Too many messages", 8))));
    // Text and a second sibling: the partial answer stays, with the error below it and the actions
    // below that.
    auto withText = add(failedText, 2);
    models::Message images = reply("images", "", State::inProgress());
    // The indexes 0, 1 and 2 run in list order, and the tile checks below rely on that order.
    images.generatedImages = {{.id = "a", .progress = 0.4, .index = 0},
                              {.id = "b", .progress = 0.7, .index = 1},
                              {.id = "c", .progress = 0.1, .index = 2}};
    images.imageGenerationTargetAspectRatio = 1.0;
    auto grid = add(images);
    models::Message voice = reply("voice-images", "");
    // This flag is what leads to the voice-mode notice: the reply is finished and its image has an
    // address and full progress, yet no grid is expected.
    voice.finishedDueToSwitchToVoice = true;
    voice.generatedImages = {{.id = "a", .url = "https://img.example/a.png", .progress = 1}};
    auto notice = add(voice);
    models::Message brontal = reply("brontal", "", State::inProgress());
    brontal.isBrontal = true;
    brontal.brontalProgress = {{.index = 0, .percentage = 0.8}, {.index = 1, .percentage = 0.45}};
    auto agents = add(brontal);
    // Marked as the last reply, like the one with chips; the survey is checked on this cell.
    auto withSurvey = add(surveyed, 1, true);
    auto buddy = add(companion, 1, false, "mirel");
    // The same message as in the earlier finished cell, with only the last flag changed, so a
    // difference between the two comes from that flag.
    auto last = add(finished, 1, /*last=*/true);

    // Five seconds exceed the loading line's default delay of 4.
    app.advance(5);  // the still-loading line shows; grids and chips have settled
    // Configured again, the first loading reply restarts its countdown.
    loading->configure(ZorbMessageCellViewModel(*loading->message()));
    // Each row takes its measured height plus a gap of 24: a first cell 100 high puts the second
    // at 16 + 100 + 24 = 140. After the loop y includes a final gap and becomes the height of the
    // drawn background.
    double y = 16;
    for (auto& cell : cells) {
      const double h = cell->sizeThatFits({width, 0}).height;
      cell->setFrame({16, y, width, h});
      y += h + 24;
    }
    app.layout();
    // The stack must stay below the height the looks were asked for. Adding replies may mean
    // raising both numbers together.
    ASSERT_LT(y, 4200);

    // Rows stack without overlap inside the margins.
    for (std::size_t i = 1; i < cells.size(); ++i) EXPECT_GE(cells[i]->frame().minY(), cells[i - 1]->frame().maxY());
    EXPECT_TRUE(std::dynamic_pointer_cast<ZorbMessageLoadingView>(stillLoading->contentView()));
    // Slot order and spacing of the finished reply.
    const auto& body = last->contentView();
    // Guards the dereferences that follow; a missing slot ends the test here instead of crashing
    // it.
    ASSERT_TRUE(last->thinkingViewContainer() && body && last->sourcesView() && last->actionsView());
    // Thinking, body, sources, actions and chips follow each other 16 apart, each checked against
    // the bottom of the one before, so the checks hold for any text height.
    EXPECT_DOUBLE_EQ(body->frame().minY(), last->thinkingViewContainer()->frame().maxY() + 16);
    EXPECT_DOUBLE_EQ(last->sourcesView()->frame().minY(), body->frame().maxY() + 16);
    EXPECT_DOUBLE_EQ(last->actionsView()->frame().minY(), last->sourcesView()->frame().maxY() + 16);
    // The action row starts 6 points outside the cell's left edge.
    EXPECT_DOUBLE_EQ(last->actionsView()->frame().minX(), -6);
    ASSERT_EQ(last->followUpViews().size(), 2u);
    EXPECT_DOUBLE_EQ(last->followUpsView()->frame().minY(), last->actionsView()->frame().maxY() + 16);
    for (const auto& chip : last->followUpViews()) EXPECT_DOUBLE_EQ(chip->frame().width(), width);
    // The cell ends 4 points below the chips, so its measured height must include that strip.
    EXPECT_DOUBLE_EQ(last->followUpsView()->frame().maxY() + 4, last->bounds().height());
    EXPECT_FALSE(done->followUpsView()) << "chips only under the last reply";
    // Failure rows.
    EXPECT_TRUE(retry->failureView() && retry->errorView() && !retry->actionsView());
    // A rate limit shows its box in the error slot and, like the empty failed reply, has no
    // actions.
    EXPECT_TRUE(limit->errorView() && !limit->actionsView());
    // The error stands 12 below the partial text, closer than the 16 used between the other slots.
    EXPECT_DOUBLE_EQ(withText->errorView()->frame().minY(), withText->contentView()->frame().maxY() + 12);
    EXPECT_DOUBLE_EQ(withText->actionsView()->frame().minY(), withText->errorView()->frame().maxY() + 16);
    // Grid tiles: two columns, 12 apart.
    auto tiles = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(grid->contentView());
    ASSERT_TRUE(tiles);
    // Two tiles and one gap fill the width: for 358 a tile is (358 - 12) / 2 = 173, the second
    // starts at x 185 and the third wraps to y 185.
    const double tile = (width - 12) / 2;
    EXPECT_EQ(tiles->generatedImageViews()[0]->frame(), ui::Rect(0, 0, tile, tile));
    EXPECT_EQ(tiles->generatedImageViews()[1]->frame(), ui::Rect(tile + 12, 0, tile, tile));
    EXPECT_EQ(tiles->generatedImageViews()[2]->frame(), ui::Rect(0, tile + 12, tile, tile));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZorbImageGenerationVoiceModeErrorView>(notice->contentView()));
    // The height is fixed and doesn't follow from the number of progress entries.
    EXPECT_DOUBLE_EQ(agents->thinkingViewContainer()->frame().height(), 340);
    EXPECT_TRUE(withSurvey->surveyHostingController());
    // A controller alone isn't enough: its view must have been given a height by layout.
    EXPECT_GT(withSurvey->surveyHostingController()->view()->frame().height(), 0);
    // The companion's text stands 44 points right of the cell's edge, beside its picture.
    auto buddyBody = std::dynamic_pointer_cast<CompanionMessageContentView>(buddy->contentView());
    ASSERT_TRUE(buddyBody);
    EXPECT_DOUBLE_EQ(buddyBody->textView->frame().minX(), 44);
    // A companion's reply has no action row, even though it is finished and has text.
    EXPECT_FALSE(buddy->actionsView());
    EXPECT_TRUE(std::dynamic_pointer_cast<ZorbThinkingView>(stream->thinkingViewContainer()));

    // Cuts the background to the stacked rows just before drawing. None of the frame checks depend
    // on this size.
    background->setFrame({0, 0, look.width, y});
    stage.writePng("reply-cells-");
  }
}

}  // namespace
}  // namespace zorb::conversation
