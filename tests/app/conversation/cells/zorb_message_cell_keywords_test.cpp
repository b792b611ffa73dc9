// A turn for each of the development backend's media and side-record
// keywords, and for faults in the middle of one, with the reply cell
// configured from the conversation store's real messages at every change
// while the turn streams, as the conversation screen does; the pictures the
// replies name come from the backend's web server through the app's image
// loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/chat/chat_view_model_fixture.h"
#include "app/ui/kit/zorb_image_streaming_view.h"
#include "app/conversation/cells/reply/zorb_generated_images_view.h"
#include "app/conversation/cells/reply/zorb_sources_view.h"
#include "app/conversation/cells/zorb_message_cell.h"
#include "app/conversation/reasoning/zorb_thinking_view_model.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/renderer_configuration.h"
#include "platform/http/url_session.h"
#include "platform/image/image_loader.h"
#include "platform/runtime/thread_pool.h"
#include "platform/ui/core/image_codec.h"
#include "platform/ui/testing/test_app.h"
#include "tests/app/conversation/cells/message_cell_test_host.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/devbackend/reply_media.h"
#include "tests/app/markdown/content/test_markdown_services.h"

namespace zorb::conversation {
namespace {

using models::Message;

// Joins the chat fixture's store and view model to one reply cell. A change to a reply in the
// store goes to showWhenRendered, which loads its content, and then to show, which configures and
// lays out the cell. The tests call turn and inspect the cell once that chain has gone quiet.
class ZorbMessageCellKeywordsTest : public chat::testing::ChatViewModelFixture {
 protected:
  void SetUp() override {
    // Comes first because the lines below use the server, view model and store that the base
    // fixture provides.
    ChatViewModelFixture::SetUp();
    ASSERT_TRUE(web_.start());
    server_.serveReplyMedia(web_);
    screen_->chatViewModel = vm_;
    ZorbMessageCell::Services services;
    services.markdown = markdown::testing::testMarkdownServices();
    // A gate is open exactly when its name is in gates_, so every other gate the cell asks about
    // is closed.
    services.checkGate = [this](const std::string& g) { return gates_.contains(g); };
    services.print = [](const std::string&) {};
    services.imageLoader = [this](const std::string& url, appui::ZorbImageStreamingView::LoadCompletion done) {
      // Generated pictures go to the reply's owner only: the loads carry the
      // session's credentials, as the app's authenticated requests do.
      image::ImageRequest request{.url = url};
      for (const auto& [name, value] : model_->credentials.value()->headers()) request.headers.emplace_back(name, value);
      // The handle is kept in loads_ until tear-down, and the completion is captured by value
      // because it runs after this function has returned. The URL is recorded before the
      // completion is called, and a failed load reaches the view as an empty optional.
      loads_.push_back(loader_->load(request, [this, url, done](Result<ui::Image> image) {
        (image ? loaded_ : failed_).insert(url);
        done(image ? std::optional<ui::Image>(*image) : std::nullopt);
      }));
    };
    // Sources use the loader directly and bypass the closure above, so their pictures never appear
    // in loaded_ or failed_; the side-record test looks at the web server's requests instead.
    services.sources.loader = loader_;
    cell_ = ZorbMessageCell::make(app_.clock(), services);
    cell_->setDelegate(screen_);
    app_.window().addSubview(cell_);
    store_->list()
        .messageChanged()
        .sink([this](const Message& m) {
          if (m.sender == models::Sender::zorb) showWhenRendered(m);
        })
        .store(subscriptions_);
  }
  // The order matters: ending the subscriptions stops store changes from reaching the cell,
  // dropping the loads releases callbacks that write to this fixture, and only then does the cell
  // go. The base fixture, which owns the store, is torn down last.
  void TearDown() override {
    subscriptions_.clear();
    loads_.clear();
    cell_.reset();
    ChatViewModelFixture::TearDown();
  }

  void showWhenRendered(const Message& m) {
    // Counted before the load starts, so a completion that ran at once would still bring the count
    // back to zero and not below it. The message is copied into the callback because the reference
    // may not outlive this call.
    ++pending_;
    vm_->newContentLoader()->load(m.message, false, markdown::RendererConfiguration::shared(), false, m.localID,
                                [this, m] {
                                  --pending_;
                                  show(m);
                                });
  }
  void show(const Message& m) {
    cell_->configure(ZorbMessageCellViewModel(m, 1, std::nullopt, 0, /*isLastMessage=*/true));
    // Measured after configuring, since the height depends on the views the new message has just
    // produced.
    cell_->setFrame({0, 0, 358, cell_->sizeThatFits({358, 0}).height});
    app_.layout();
    ++configurations_;
    // Replies without generated pictures have another kind of content view and are skipped.
    // Progress is gathered on every pass because later stages replace earlier ones in the tiles,
    // and by the end of a turn the partial values could no longer be read.
    if (auto grid = std::dynamic_pointer_cast<ZorbGeneratedImagesGridView>(cell_->contentView())) {
      for (const auto& tile : grid->generatedImageViews()) {
        const auto& image = tile->generatedImage();
        if (image.progress) progressSeen_.insert(*image.progress);
      }
    }
  }
  void settle() { runUntil([&] { return pending_ == 0; }); }
  // Sends `prompt`, waits for the stream to end, then shows the stored reply
  // as it ended (the store announces changes at its own pace).
  void turn(const std::string& prompt) {
    // These two describe one turn and start afresh; loaded_ and failed_ are not cleared and add up
    // over the whole test.
    configurations_ = 0;
    progressSeen_.clear();
    send(prompt);
    settle();
    // Taken before the explicit final show, which would add a configuration of its own and make a
    // reply that was shown once while streaming look like two.
    streamedConfigurations_ = configurations_;
    showWhenRendered(last());
    settle();
  }
  // Null when the content is not a picture grid. The pointer is not owned, so it should be fetched
  // again after another turn, which may replace the view.
  ZorbGeneratedImagesGridView* grid() { return dynamic_cast<ZorbGeneratedImagesGridView*>(cell_->contentView().get()); }
  // Goes straight through the wrapper, so callers assert that it exists first.
  ZorbThinkingViewModel thinking() { return cell_->zorbThinkingViewModelWrapper()->thinkingViewModel.value(); }

  devbackend::DevWebServer web_;
  // The pool and the session stand before loader_ because its initialiser uses both; members are
  // built in this order and destroyed in reverse.
  runtime::ThreadPool pool_{2, loop_};
  http::UrlSession session_;
  std::shared_ptr<image::ImageLoader> loader_ =
      std::make_shared<image::ImageLoader>(image::ImageLoaderConfiguration{}, session_, pool_);
  runtime::CancellableSet loads_;
  std::set<std::string> loaded_;
  std::set<std::string> failed_;
  ui::TestApp app_;
  std::shared_ptr<testing::MessageCellTestHost> screen_ = std::make_shared<testing::MessageCellTestHost>();
  std::shared_ptr<ZorbMessageCell> cell_;
  std::set<std::string> gates_{"ios_inline_follow_ups_enabled", "ios_chat_surveys_enabled", "show_memories_in_chat"};
  std::set<double> progressSeen_;
  int configurations_ = 0;
  int streamedConfigurations_ = 0;
  int pending_ = 0;
  runtime::CancellableSet subscriptions_;
};

TEST_F(ZorbMessageCellKeywordsTest, GeneratedImagesStreamPartialsThenTheFinalPictureAndOneModerated) {
  turn("drawimages of a harbour");
  ASSERT_TRUE(lastIs(Message::State::Case::finished));
  ASSERT_TRUE(grid()) << "a reply with images shows the grid";
  const auto& tiles = grid()->generatedImageViews();
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0]->generatedImage().index, 0);
  EXPECT_FALSE(tiles[0]->generatedImage().moderated);
  EXPECT_TRUE(tiles[1]->generatedImage().moderated);
  // Configured while streaming: partial stages reached the tiles before the end.
  EXPECT_GT(streamedConfigurations_, 1);
  EXPECT_TRUE(std::any_of(progressSeen_.begin(), progressSeen_.end(), [](double p) { return p > 0 && p < 1; }))
      << "no partial stage shown";
  EXPECT_TRUE(progressSeen_.contains(1.0));
  // The expected address is made by the backend's own function from the stored response ID, so the
  // test does not repeat the naming scheme.
  const std::string final0 = devbackend::generatedImageURL(web_.baseURL(), last().responseID.value_or(""), 0);
  EXPECT_EQ(tiles[0]->generatedImage().url, final0);
  runUntil([&] { return loaded_.contains(final0); });
  // A separate wait, because a URL is recorded as loaded before its picture is handed to the view.
  runUntil([&] { return tiles[0]->shownImage().has_value(); });
  // Covers every load completed so far, including any partial pictures, not just the final one.
  EXPECT_TRUE(failed_.empty());
}

TEST_F(ZorbMessageCellKeywordsTest, SideRecordsReachTheirSlots) {
  turn("postpics about engines");
  ASSERT_TRUE(lastIs(Message::State::Case::finished));
  // Posts: three from two people, each person's picture once.
  ASSERT_TRUE(cell_->sourcesView()) << last().vanePosts.size() << " posts; content "
                                    << (cell_->contentView() ? cell_->contentView()->className() : "none");
  EXPECT_EQ(cell_->sourcesView()->vanePosts().size(), 3u);
  EXPECT_FALSE(cell_->sourcesView()->postsButton->isHidden());
  // Counts from the server's request log afresh on each call, which lets it serve both as a
  // condition to wait on and as a final count.
  auto fetched = [&](const std::string& path) {
    const auto requests = web_.requests();
    return std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
  };
  runUntil([&] { return fetched("/profiles/ada.png") > 0 && fetched("/profiles/charles.png") > 0; });
  EXPECT_EQ(fetched("/profiles/ada.png"), 1);

  createServerConversation();  // an earlier conversation for the references to name
  turn("researchsteps and memoryrefs about engines");
  ASSERT_TRUE(lastIs(Message::State::Case::finished));
  // Research items: one item of two steps in the thinking slot.
  ASSERT_TRUE(cell_->zorbThinkingViewModelWrapper());
  ASSERT_EQ(thinking().plumbexItems.size(), 1u);
  EXPECT_EQ(thinking().plumbexItems[0].header, "Searching the web");
  EXPECT_EQ(thinking().plumbexItems[0].steps.size(), 2u);
  EXPECT_TRUE(cell_->thinkingViewContainer());
  // Memory references: under the reply, behind the action bar's menu.
  ASSERT_TRUE(cell_->message());
  EXPECT_EQ(cell_->message()->memoryReferences.size(), 2u);
  EXPECT_TRUE(cell_->actionsView());

  turn("brontalbar on a hard question");
  ASSERT_TRUE(lastIs(Message::State::Case::finished));
  ASSERT_TRUE(cell_->zorbThinkingViewModelWrapper());
  EXPECT_TRUE(thinking().isBrontal);
  EXPECT_TRUE(cell_->thinkingViewContainer());
  ASSERT_EQ(last().brontalProgress.size(), 2u);
  // These are percentages such as 80, unlike a picture's progress, which is a fraction that ends
  // at 1.
  EXPECT_DOUBLE_EQ(last().brontalProgress[0].percentage, 80);
  EXPECT_DOUBLE_EQ(last().brontalProgress[1].percentage, 60);

  turn("surveyform please");
  ASSERT_TRUE(lastIs(Message::State::Case::finished));
  EXPECT_TRUE(cell_->surveyHostingController());
  // The search is limited to the cell, so the same text elsewhere in the window would not count.
  EXPECT_NE(app_.find(ui::byText("How was this answer?"), cell_.get()), nullptr);
}

TEST_F(ZorbMessageCellKeywordsTest, AFaultInTheMiddleOfAStreamFailsTheReplyAndKeepsWhatArrived) {
  // keepsImages is false for the third prompt because it asks for posts and a survey, not
  // pictures, so there is no grid to look for.
  struct Case {
    const char* prompt;
    bool keepsImages;
  };
  // Five chunks in: the user turn, the image count and ratio, two partials.
  const Case cases[] = {{"drawimages [fault:status:14:Busy now@5]", true},
                        {"drawimages [fault:garbage@5]", true},
                        {"postpics surveyform [fault:empty@3]", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prompt);
    turn(c.prompt);
    const Message reply = last();
    ASSERT_EQ(reply.sender, models::Sender::zorb);
    EXPECT_TRUE(reply.state.is(Message::State::Case::failed));
    ASSERT_TRUE(cell_->message());
    // One cell serves all three prompts, so the matching ID shows that it has moved on from the
    // previous failed reply.
    EXPECT_EQ(cell_->message()->localID, reply.localID);
    EXPECT_TRUE(cell_->errorView() || cell_->failureView());
    // Matters most for the third prompt, which does ask for a survey: a failed reply must not show
    // one.
    EXPECT_FALSE(cell_->surveyHostingController());
    if (c.keepsImages) {
      ASSERT_TRUE(grid()) << "the partial images stay";
      EXPECT_FALSE(grid()->generatedImageViews().empty());
    }
  }
}

TEST(ReplyMediaPictureTest, NamesPicturesOnlyInItsFolders) {
  // A generated picture needs an index such as -0, optionally a stage such as -p45, and the .png
  // ending. "generated/../secret-0.png" ends correctly but steps out of its folder,
  // "profiles/.png" has no name before the ending, and "pictures" is not one of the folders.
  const struct {
    const char* path;
    bool found;
  } cases[] = {{"generated/resp-1-model-0.png", true},
               {"generated/resp-1-model-0-p45.png", true},
               {"profiles/ada_normal.png", true},
               {"profiles/ada.png", true},
               {"generated/resp-1-model.png", false},
               {"generated/../secret-0.png", false},
               {"generated/resp-1-model-0-p45.jpg", false},
               {"profiles/.png", false},
               {"pictures/lighthouse.png", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto bytes = devbackend::replyMediaPicture(c.path);
    ASSERT_EQ(bytes.has_value(), c.found);
    // Rejected names have no bytes, and reading the empty optional below would be undefined
    // behaviour.
    if (!bytes) continue;
    auto image = ui::decodeImage(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    ASSERT_TRUE(image.ok());
  }
  // Two empty results would compare equal, so this also fails if neither name is found.
  EXPECT_NE(devbackend::replyMediaPicture("generated/r-0-p20.png"), devbackend::replyMediaPicture("generated/r-0.png"))
      << "a partial picture is not the final one";
}

TEST(ReplyMediaPictureTest, TheStoredReplyKeepsOnlyTheFinishedPicture) {
  devbackend::Turn turn;
  // Written in mixed case, unlike the prompts above, so the keyword has to be recognised whatever
  // its case.
  turn.prompt = "DrawImages of a harbour";
  turn.modelResponseId = "resp-4-model";
  turn.mediaBaseURL = "http://127.0.0.1:9";
  const auto stored = devbackend::modelResponseOf(turn, false);
  // The same keyword streams two images, the second of them moderated, but the stored reply lists
  // one address: the media base, the "generated" folder, then the response ID with index 0.
  ASSERT_EQ(stored.generated_image_urls_size(), 1);
  EXPECT_EQ(stored.generated_image_urls(0), "http://127.0.0.1:9/generated/resp-4-model-0.png");
  // The same turn without the keyword is the control: the addresses come from the prompt, not from
  // the response ID or media base being set.
  turn.prompt = "a harbour";
  EXPECT_EQ(devbackend::modelResponseOf(turn, false).generated_image_urls_size(), 0);
}

}  // namespace
}  // namespace zorb::conversation
