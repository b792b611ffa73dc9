// The image-edit conversation views: bubbles only for text, two 2:3 places
// while an answer waits, the answer's images in two columns at its aspect
// ratio, moderated images blurred, taps only on finished images, failed
// loads logged, the measured size sent out, and the lightbox sizing its
// container from it.
#include "app/imagegen/viewer/lumora_lightbox_image_edit_view.h"

#include <gtest/gtest.h>

#include "app/imagegen/viewer/lightbox_test_fixture.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::imagegen {
namespace {

using Message = LumoraImageEditConversation::ImageEditMessage;

// Builds a turn of the user: text and no images, which the view draws as a bubble.
Message request(std::string id, std::string text) {
  Message m;
  m.messageLocalID = std::move(id);
  m.isUser = true;
  m.text = std::move(text);
  return m;
}

// Builds an answer. An empty image list stands for one that is still waiting, and without an
// aspect ratio the view falls back to 2:3.
Message reply(std::string id, std::vector<models::GeneratedImage> images, std::optional<double> aspect = std::nullopt) {
  Message m;
  m.messageLocalID = std::move(id);
  m.generatedImages = std::move(images);
  m.aspectRatio = aspect;
  return m;
}

// Hosts the conversation view in a TestApp, with a model whose hooks record into vectors. Tests
// send a conversation through show() and then look at the views, their frames and what was
// recorded.
class ImageEditViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_->loop = &loop_;
    model_->makeImageRequest = [](std::string_view url) -> std::optional<appui::AuthenticatedRequest> {
      // An address that does not parse yields no request, so the pipeline is never asked and no
      // load error can follow.
      auto parsed = foundation::Url::parse(url);
      if (!parsed) return std::nullopt;
      return appui::AuthenticatedRequest{.url = *parsed};
    };
    model_->pipeline = appui::ImagePipeline([this](const appui::AuthenticatedRequest& r, appui::ImagePipeline::Done done) {
      requested_.push_back(r.url.absoluteString());
      // The stub answers inside the call. Any address containing "broken" fails, so a test picks
      // the outcome by the address it gives.
      if (r.url.absoluteString().find("broken") != std::string::npos) {
        done(Error("http", "404 Not Found"));
      } else {
        // The picture is always 20 by 30, itself 2:3. A square cell in a test therefore gets its
        // shape from the message's aspect ratio and not from the loaded picture.
        done(ui::Image::fromPixels(ui::PixelBuffer(20, 30)));
      }
    });
    model_->logError = [this](std::string_view line) { errors_.emplace_back(line); };
    model_->record = [this](const std::string& name, const std::map<std::string, std::optional<std::string>>& p) {
      // at() throws if the event has no "source" entry at all, while an entry without a value is
      // written as "-".
      events_.push_back(name + " " + p.at("source").value_or("-"));
    };
    model_->pressedGeneratedImage = [this](const models::GeneratedImage& g, double aspect, std::optional<ui::Image> pic) {
      // Keeps the first four characters of the ratio without rounding: 2/3 prints as 0.666667 and
      // is recorded as "0.66".
      pressed_.push_back(g.id + " " + std::to_string(aspect).substr(0, 4) + (pic ? " shown" : " loading"));
    };
    // Subscribed before the view is set as root, so the first measured size is not missed. Empty
    // values are skipped, and subscriptions_ keeps the subscription alive.
    model_->canvasSize.sink([this](const std::optional<ui::Size>& size) {
                           if (size) sizes_.push_back(*size);
                         })
        .store(subscriptions_);
    app_.setRoot(LumoraLightboxImageEditViewContainer(model_));
    settle();
  }
  // The loop runs first to hand over finished work, then a second passes in the app so that layout
  // and animations come to rest.
  void settle() {
    loop_.runUntilIdle();
    app_.advance(1);
  }
  void show(std::vector<Message> messages) {
    model_->lumoraImageEditConversation.send(LumoraImageEditConversation{std::move(messages)});
    settle();
  }
  std::vector<ui::Rect> frames(const std::string& id) {
    std::vector<ui::Rect> out;
    for (ui::View* v : app_.findAll(ui::byId(id))) {
      // Placeholders are taken even when they do not count as visible; views with other ids must
      // be visible to be listed.
      if (app_.isVisible(*v) || id == "EditPlaceholder") out.push_back(app_.frameInWindow(*v));
    }
    return out;
  }

  // The order matters: loop_ is built from clock_ and app_ from loop_, and members are initialised
  // in the order they are declared.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_{{.loop = &loop_}};
  std::shared_ptr<LumoraImageEditConversationViewModel> model_ = std::make_shared<LumoraImageEditConversationViewModel>();
  runtime::CancellableSet subscriptions_;
  std::vector<std::string> requested_, errors_, events_, pressed_;
  std::vector<ui::Size> sizes_;
};

TEST_F(ImageEditViewTest, AWaitingAnswerReservesTwoPlacesUnderTheRequestBubble) {
  // The answer has neither text nor images, so the one bubble must belong to the request and the
  // two places to the answer.
  show({request("m1", "make it snow"), reply("m2", {})});
  EXPECT_EQ(app_.findAll(ui::byId("EditBubble")).size(), 1u);
  EXPECT_NE(app_.find(ui::byText("make it snow")), nullptr);
  const auto places = frames("EditPlaceholder");
  ASSERT_EQ(places.size(), 2u);
  EXPECT_NEAR(places[0].width() / places[0].height(), 2.0 / 3.0, 0.01);
  EXPECT_NEAR(places[1].minX() - places[0].maxX(), 8, 0.5);
  // The bubble sits at the trailing edge, inset 8 from the screen's side.
  const ui::Rect bubble = app_.frameInWindow(*app_.find(ui::byId("EditBubble")));
  EXPECT_NEAR(bubble.maxX(), 390 - 8, 1);
  // The list's measured size goes out to the lightbox.
  ASSERT_FALSE(sizes_.empty());
  const ui::Rect list = app_.frameInWindow(*app_.find(ui::byId("EditConversation")));
  EXPECT_NEAR(sizes_.back().height, list.height(), 0.5);
  EXPECT_GT(list.maxY(), places[0].maxY());
}

TEST_F(ImageEditViewTest, AnswersShowTheirImagesInTwoColumnsAtTheirAspectRatio) {
  struct Case {
    std::optional<double> aspect;
    double expected;
  };
  for (const Case& c : {Case{std::nullopt, 2.0 / 3.0}, Case{1.0, 1.0}}) {
    SCOPED_TRACE(c.expected);
    // Each pass uses its own ids, "df-a" and then "sq-a", so a lookup cannot hit a cell of the
    // earlier answer that is still on its way out.
    const std::string p = c.aspect ? "sq-" : "df-";
    show({reply(p + "m",
                {{.id = p + "a", .url = "https://assets.zorb.dev/e/a.png", .progress = 1.0},
                 {.id = p + "b", .url = "https://assets.zorb.dev/e/b.png", .progress = 1.0},
                 {.id = p + "c", .progress = 0.4}},
                c.aspect)});
    app_.advance(2);  // the earlier answer's cells have left
    std::vector<ui::Rect> cells;
    for (const std::string& id : {p + "a", p + "b", p + "c"}) {
      ui::View* v = app_.find(ui::byId("GeneratedImage-" + id));
      ASSERT_NE(v, nullptr) << id;
      cells.push_back(app_.frameInWindow(*v));
    }
    EXPECT_NEAR(cells[0].width() / cells[0].height(), c.expected, 0.01);
    EXPECT_NEAR(cells[1].minX() - cells[0].maxX(), 8, 0.5);    // side by side
    EXPECT_NEAR(cells[2].minY() - cells[0].maxY(), 8, 0.5);    // the third under the first
    EXPECT_EQ(app_.findAll(ui::byId("EditBubble")).size(), 0u);  // no text, no bubble
    EXPECT_EQ(app_.findAll(ui::byId("EditImage")).size(), 2u);   // the two with an address loaded
  }
}

TEST_F(ImageEditViewTest, OnlyFinishedImagesAnswerATap) {
  // Both pictures load, so progress alone separates the two: 0.99 is not enough and 1.0 is.
  show({reply("m2", {{.id = "done", .url = "https://assets.zorb.dev/e/a.png", .progress = 1.0},
                      {.id = "almost", .url = "https://assets.zorb.dev/e/b.png", .progress = 0.99}})});
  app_.tap(*app_.find(ui::byId("GeneratedImage-almost")));
  settle();
  EXPECT_TRUE(pressed_.empty());
  app_.tap(*app_.find(ui::byId("GeneratedImage-done")));
  settle();
  // The message gave no ratio, so the tap passes on the 2:3 default, cut to "0.66", and "shown"
  // tells that the loaded picture came with it.
  EXPECT_EQ(pressed_, std::vector<std::string>{"done 0.66 shown"});
}

TEST_F(ImageEditViewTest, ModeratedImagesAreBlurredAndBadAddressesLoggedOnce) {
  // One cell for each outcome: loaded but moderated, refused by the stub pipeline, and an address
  // that never becomes a request.
  show({reply("m2", {{.id = "mod", .url = "https://assets.zorb.dev/e/a.png", .progress = 1.0, .moderated = true},
                      {.id = "bad", .url = "https://assets.zorb.dev/e/broken.png"},
                      {.id = "nourl", .url = "not a url"}})});
  EXPECT_EQ(app_.findAll(ui::byId("EditModeratedBlur")).size(), 1u);
  EXPECT_NE(app_.find(ui::byId("eye.slash")), nullptr);
  // The single entry belongs to "bad". The address that did not parse is not logged as a failed
  // load.
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0], "Error loading image in streaming image view: Progress: 0.0, http: 404 Not Found");
  EXPECT_EQ(events_, std::vector<std::string>{"image_loading_error lumora_image_edit"});
  // The failed cell keeps its loading tile.
  EXPECT_NE(app_.find(ui::byId("EditLoadingTile"), app_.find(ui::byId("GeneratedImage-bad"))), nullptr);
}

// The lightbox's side: the conversation of its item's asset id, the
// container sized from the measured list, and 10 points without one.
TEST_F(LightboxTest, TheItemsEditConversationSizesItsContainer) {
  LumoraImage item = picture();
  item.assetId = "asset-7";
  // Stored before the lightbox opens, because it looks up its conversation by asset id while
  // opening.
  conversations_["asset-7"] = LumoraImageEditConversation{{request("m1", "make it snow"), reply("m2", {})}};
  auto lightbox = open(item);
  ASSERT_TRUE(lightbox->editConversation().viewModel()->lumoraImageEditConversation.value());
  EXPECT_TRUE(lightbox->views().scrollView->alwaysBounceVertical);
  // Sends a size by hand in place of a measured list, so the expected height is a known number.
  lightbox->editConversation().viewModel()->canvasSize.send(ui::Size{390, 900});
  loop_.runUntilIdle();
  const ui::Rect container = lightbox->editConversation().container()->frame();
  EXPECT_DOUBLE_EQ(container.width(), 390);
  EXPECT_DOUBLE_EQ(container.height(), 900);
  // The content ends 34 points below the container. With the container's top at 700, the total
  // would be 700 + 900 + 34 = 1634.
  EXPECT_DOUBLE_EQ(lightbox->scrolling().contentTotalHeight(), container.minY() + 900 + 34);

  // A change for another asset does nothing; for this one the new turns come in.
  conversations_["asset-7"].messages.push_back(request("m3", "and a moon"));
  lightbox->editConversation().conversationChanged("asset-8");
  EXPECT_EQ(lightbox->editConversation().viewModel()->lumoraImageEditConversation.value()->messages.size(), 2u);
  lightbox->editConversation().conversationChanged("asset-7");
  EXPECT_EQ(lightbox->editConversation().viewModel()->lumoraImageEditConversation.value()->messages.size(), 3u);

  // The scroll to the end waits 0.75 s.
  lightbox->scrolling().scrollToBottomForConversation("asset-7");
  // Stops 50 ms short of the delay; the next 50 ms reach 750 ms exactly. The wait runs on loop_
  // and the scroll on timeline_, so both have to be advanced before the offset moves.
  loop_.advance(700ms);
  EXPECT_DOUBLE_EQ(lightbox->views().scrollView->contentOffset().y, 0);
  loop_.advance(50ms);
  timeline_.advance(1);
  EXPECT_GT(lightbox->views().scrollView->contentOffset().y, 0);

  // An item without an asset id keeps the container at 10 points.
  auto plain = open(picture("https://assets.zorb.dev/u/1/other.jpg"));
  EXPECT_FALSE(plain->editConversation().viewModel()->lumoraImageEditConversation.value());
  EXPECT_DOUBLE_EQ(plain->editConversation().container()->frame().height(), 10);
}

}  // namespace
}  // namespace zorb::imagegen
